#pragma once

#include <QDialog>

/// The About box. In its start-up mode it closes itself after three seconds.
class TfmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfmAbout(bool startup, QWidget* parent = nullptr);
};
