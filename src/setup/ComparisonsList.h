#pragma once

#include "models/ComparisonsModel.h"
#include "widgets/nvrzListView.h"

/// The comparisons list's rows for the list view: the texts of the comparisons model by column
/// tag, every second row on a light grey background.
class TComparisonsItemModel final : public TListItemModel
{
    Q_OBJECT

public:
    /// Rows of `rows`, the interest saved against `current`; both must outlive the model.
    TComparisonsItemModel(const TComparisonsModel& rows, const TSetupModel& current,
                          QObject* parent = nullptr);
    /// The current setup changed: every row's "Interest saved" is shown again.
    void CurrentSetupChanged();

    [[nodiscard]] QString CellText(int row, int tag) const override;
    [[nodiscard]] int RowCount() const override;
    [[nodiscard]] QColor RowBackground(int row) const override;

private:
    const TComparisonsModel& FRows;
    const TSetupModel& FCurrent;
};

/// The built-in layout of the comparisons list: for each tag in turn its column moves to the
/// position of the tag and takes the built-in caption, width and alignment.
void ApplyBuiltInComparisonsLayout(TnvrzListView& list);
