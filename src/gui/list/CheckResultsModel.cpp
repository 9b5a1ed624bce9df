#include "gui/list/CheckResultsModel.h"

#include <QApplication>
#include <QLocale>
#include <QStyle>

#include "core/hashing/HashText.h"
#include "core/paint/ColorRef.h"
#include "core/report/ListReport.h"
#include "core/text/VisibleText.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/DibPaint.h"

namespace tamsel {
namespace {

COLORREF StatusColour(CheckStatus status) {
    switch (status) {
    case CheckStatus::Ok:
    case CheckStatus::Hashed:
        return kStatusGreen;
    case CheckStatus::Failed:
    case CheckStatus::Unreadable:
        return kStatusRed;
    case CheckStatus::Missing:
    case CheckStatus::Malformed:
    case CheckStatus::Unlisted:
        return MakeColorRef(176, 96, 0);
    case CheckStatus::Skipped:
    case CheckStatus::Pending:
        break;
    }
    return MakeColorRef(110, 110, 110);
}

} // namespace

CheckResultsModel::CheckResultsModel(std::shared_ptr<CheckRows> rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)) {}

int CheckResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rowTotal);
}

int CheckResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CheckResultsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CheckRow& row = Row(static_cast<std::size_t>(index.row()));
    if (role == kStatusRole)
        return static_cast<int>(row.status);
    const bool read = row.status == CheckStatus::Ok || row.status == CheckStatus::Failed ||
                      row.status == CheckStatus::Hashed;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case File:
            return row.status == CheckStatus::Malformed
                       ? tr("line %1").arg(static_cast<qulonglong>(row.lineNumber))
                       : QString::fromStdString(VisibleText(row.Name()));
        case Status:
            return tr(StatusWord(row.status));
        case Size:
            return read ? QLocale().formattedDataSize(static_cast<qint64>(row.size)) : QString();
        case Expected:
            return QString::fromStdString(row.Expected());
        case Computed:
            return QString::fromStdString(row.Computed());
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return index.column() == Status && row.reasonLength != 0
                   ? QString::fromStdString(ToValidUtf8(row.Reason()))
                   : QVariant();
    case Qt::ForegroundRole: {
        if (index.column() != Status)
            return {};
        // The table takes the palette's base; on a dark one the statuses
        // are drawn in lighter shades of the same colours.
        QColor colour = ToQColor(StatusColour(row.status));
        if (IsDarkPalette(QApplication::palette()))
            colour = colour.lighter(row.status == CheckStatus::Ok ? 300 : 150);
        return colour;
    }
    case Qt::DecorationRole: {
        if (index.column() != Status)
            return {};
        // Made once: an icon made afresh is decoded afresh at each paint.
        if (m_icons[0].isNull()) {
            QStyle* style = QApplication::style();
            m_icons = {style->standardIcon(QStyle::SP_DialogApplyButton),
                       style->standardIcon(QStyle::SP_MessageBoxCritical),
                       style->standardIcon(QStyle::SP_MessageBoxWarning)};
        }
        switch (row.status) {
        case CheckStatus::Ok:
        case CheckStatus::Hashed:
            return m_icons[0];
        case CheckStatus::Failed:
        case CheckStatus::Unreadable:
            return m_icons[1];
        case CheckStatus::Missing:
        case CheckStatus::Malformed:
        case CheckStatus::Unlisted:
            return m_icons[2];
        default:
            return {};
        }
    }
    case Qt::TextAlignmentRole:
        return index.column() == Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant CheckResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case File:
        return tr("File");
    case Status:
        return tr("Status");
    case Size:
        return tr("Size");
    case Expected:
        return tr("Expected hash");
    case Computed:
        return tr("Computed hash");
    default:
        return {};
    }
}

void CheckResultsModel::SetRows(std::shared_ptr<CheckRows> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_rowTotal = 0;
    endResetModel();
}

CheckRows::Taken CheckResultsModel::TakeRows(std::size_t most) {
    // The view is told of the rows before it can ask for them: the count
    // it reads moves only inside the insertion.
    const CheckRows::Taken taken = m_rows->Take(most);
    if (taken.rows == 0)
        return taken;
    beginInsertRows({}, static_cast<int>(m_rowTotal),
                    static_cast<int>(m_rowTotal + taken.rows) - 1);
    m_rowTotal += taken.rows;
    endInsertRows();
    emit batchAppended(static_cast<int>(taken.rows));
    return taken;
}

} // namespace tamsel
