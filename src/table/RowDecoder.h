#pragma once

#include "models/TableDecode.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QString>
#include <QTimer>

#include <cstddef>

/// Appends the rows of a large table file that a window did not show at once, in slices of a
/// few milliseconds run by the event loop, with a progress bar in a status bar. Everything runs
/// on the GUI thread, so the table is never read while it grows; the window refuses the
/// commands that need the whole table until Finished. Destroying it (the window closing) stops
/// the reading and takes the progress bar away. A reading that fails stops for good (Failed):
/// the window, holding part of a table, must go.
class TRowDecoder : public QObject
{
    Q_OBJECT

public:
    /// Rows shown before the window opens; a table with no more rows than
    /// kRowsReadAtOnce is read whole at once.
    static constexpr std::size_t kRowsShownFirst = 4096;
    static constexpr std::size_t kRowsReadAtOnce = 65536;

    /// Reads the rest of `decode` into `table` (the table of the document decode->Start gave),
    /// showing the progress in `statusBar` (may be null); starts when the event loop runs.
    TRowDecoder(TTableDecode decode, TQelTable& table, QStatusBar* statusBar,
                const QString& fileName, QObject* parent);
    ~TRowDecoder() override;

    /// Reads every remaining row now, under the busy cursor, and finishes.
    void ReadToEnd();
    /// Shows in the status bar why a command was not run.
    void ShowRefusal() const;
    /// The progress bar shown while reading.
    [[nodiscard]] QProgressBar* ProgressBar() const { return FBar; }

signals:
    /// Rows from `first` on were appended.
    void RowsAdded(std::size_t first);
    /// Every row is in the table.
    void Finished();
    /// The rows could not all be read (the file was changed in place since it was checked):
    /// the reading stopped with this message and the table holds only part of the file.
    void Failed(const QString& message);

private:
    void Slice();
    void ShowProgress();

    TTableDecode FDecode;
    TQelTable& FTable;
    QPointer<QStatusBar> FStatusBar;
    QPointer<QProgressBar> FBar;
    QString FFileName;
    QTimer FTimer;
    bool FToEnd = false;
    bool FFailed = false;
    // The rows the window has been told of, and when it was last told.
    std::size_t FToldRows = 0;
    QElapsedTimer FTold;
};
