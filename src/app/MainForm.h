#pragma once

#include <QMainWindow>

class QMdiArea;

/// The main window: a multiple-document area holding one window per open table.
class TfmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfmMain(QWidget* parent = nullptr);

    [[nodiscard]] QMdiArea* MdiArea() const { return FMdiArea; }

private:
    QMdiArea* FMdiArea = nullptr;
};
