/*
 * Feeds the monitor's grid from paged queries built for one filter. A search fixes the filter and
 * the access in a callback, and the base class calls it with an offset and a row count for each
 * page. The column table ties display to data: its fields become the leading columns, and its
 * titles and formats are looked up by the same position. Whole records go to the monitor's actions
 * as text, including the columns the grid does not show.
 */
#include "ecf/ui/EcfMonitorListModel.h"

#include "platform/Database.h"
#include "platform/Money.h"

#include <algorithm>
#include <iterator>

namespace quorbit {

namespace {

struct GridColumn {
    const char* title;
    const char* field;
};

// Order matters: the position here is the grid's column number, used for the field in data() and
// the title in headerData(). Column 3, for example, is "MONTO" and shows monto_total.
const GridColumn kColumns[] = {
    {"ENVIADA", "enviar_sn"},         {"TDO", "tdo_codigo"},          {"# TRS", "fac_codigo"},
    {"MONTO", "monto_total"},         {"NOMBRE", "clt_nombres"},      {"RNC", "rnc_comprador"},
    {"Tipo eCF", "ncf_codigo"},       {"eCF", "comprobante"},         {"FECHA FIRMA", "fecha_firma"},
    {"ESTATUS", "estatus_proceso"},   {"COD. SEG.", "codigo_seguridad"}, {"ARCHIVO_XML", "archivo_xml"},
    {"VECES ENV.", "veces_enviada"},  {"LOCAL.", "loc_codigo"},
};

constexpr int kShown = int(std::size(kColumns));

}  // namespace

EcfMonitorListModel::EcfMonitorListModel(QObject* parent)
    : SearchPageModel(parent)
{
    QStringList leading;
    for (const GridColumn& c : kColumns)
        leading << QString::fromLatin1(c.field);
    setLeadingColumns(leading);
}

int EcfMonitorListModel::shownColumns()
{
    return kShown;
}

void EcfMonitorListModel::search(Database& db, const EcfMonitorFilter& filter)
{
    const EcfMonitorAccess access = EcfMonitorAccessFor(db, filter, pageSize());
    // Each page is a statement prepared for its run alone, so PostgreSQL plans it for
    // its own dates (a kept statement could fall back to one plan for any dates).
    start(db, [&dialect = db.dialect(), filter, access](int offset, int rows) {
        const SqlStatement st = EcfMonitorPageQuery(dialect, filter, access, offset, rows);
        return BoundStatement{st.sql, st.params};
    });
}

Row EcfMonitorListModel::record(int row) const
{
    Row r;
    if (row < 0 || row >= rowCount())
        return r;
    for (const QString& column : columns())
        r.insert(column, text(row, column));
    return r;
}

void EcfMonitorListModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

QList<Row> EcfMonitorListModel::records() const
{
    QList<Row> rows;
    rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r)
        rows << record(r);
    return rows;
}

int EcfMonitorListModel::columnCount(const QModelIndex& parent) const
{
    // The larger of the two counts keeps the 14 grid columns present while the base class still
    // reports fewer, and lets the extra query columns through after a search.
    return parent.isValid() ? 0 : std::max(SearchPageModel::columnCount(parent), kShown);
}

QVariant EcfMonitorListModel::data(const QModelIndex& index, int role) const
{
    // Columns past the grid's own, and roles other than text and alignment, keep the base class's
    // answer.
    if (!index.isValid() || index.column() >= kShown || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return SearchPageModel::data(index, role);
    const QLatin1String field(kColumns[index.column()].field);
    const bool amount = field == QLatin1String("monto_total");
    if (role == Qt::TextAlignmentRole) {
        if (amount || field == QLatin1String("fac_codigo"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    const QString text = SearchPageModel::data(index, Qt::UserRole).toString().trimmed();
    if (!amount)
        return text;
    // A blank amount shows as zero with two decimals; text that does not parse as money is shown
    // unchanged.
    if (text.isEmpty())
        return Money().toText(2);
    const std::optional<Money> money = Money::fromText(text);
    return money ? money->toText(2) : text;
}

QVariant EcfMonitorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kShown)
        return QString::fromUtf8(kColumns[section].title);
    return SearchPageModel::headerData(section, orientation, role);
}

}  // namespace quorbit
