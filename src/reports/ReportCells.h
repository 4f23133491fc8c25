#pragma once
// The values of the column-chosen lists (the folder contents and the all-folders list) as every
// report format writes them, before the format's own escaping.

#include <QString>
#include <QStringView>

#include "engine/TFoldInfo.h"
#include "reports/TReportContext.h"
#include "stats/SummaryRows.h"

namespace kf {

// Column `column` (kColName ... kColDosName) of a contents-list record: name, percentage of the
// parent through `percentPicture`, sizes, counts, type, timestamps, attribute letters; the DOS
// name is empty (no short names on this system).
[[nodiscard]] QString FilesCellText(int column, const TFoldInfo &record, const TReportContext &context,
                                    QStringView percentPicture);

// Column `column` (kAfName ... kAfLastModified) of an all-folders row; the percentage is the
// row's share of the listed-contents total through `percentPicture`.
[[nodiscard]] QString AllFoldCellText(int column, const TAllFoldInfo &row, const TReportContext &context,
                                      QStringView percentPicture);

} // namespace kf
