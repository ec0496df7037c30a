#pragma once

#include <QDialog>
#include <QIcon>

/// The program's icon, a table with a falling balance line, at every size it is drawn in.
[[nodiscard]] QIcon ApplicationIcon();

/// The About box. In its start-up mode it closes itself after three seconds.
class TfmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfmAbout(bool startup, QWidget* parent = nullptr);
};
