/*
 * Shows the totals of a return as two header bars, one above the other: fixed captions on top and
 * values below. Each bar draws the header data of its own model, which has no rows. The strip also
 * keeps the totals as numbers in m_shown, so that totals() never has to parse a formatted text;
 * whatever changes a value must therefore update both.
 */
#include "returns/ui/ReturnTotalsStrip.h"

#include "session/TextHelpers.h"

#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>
#include <QStringList>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The order is that of the section indexes used in show and clear; the last, empty caption belongs
// to the hidden cost section.
const QStringList kCaptions{QStringLiteral("Total Items"),     QStringLiteral("Monto Bruto"),
                            QStringLiteral("Monto Descuento"), QStringLiteral("Sub Total"),
                            QStringLiteral("Monto Impuesto"),  QStringLiteral("Monto Neto"),
                            QString()};

QHeaderView* NewBar(const QString& name, QStandardItemModel* model, QWidget* parent)
{
    for (int i = 0; i < ReturnTotalsStrip::kSections; ++i)
        model->setHeaderData(i, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    auto* bar = new QHeaderView(Qt::Horizontal, parent);
    bar->setObjectName(name);
    // The sections come from the model's columns, so the model must be set before sections are
    // sized or hidden.
    bar->setModel(model);
    bar->setSectionsClickable(false);
    bar->setSectionResizeMode(QHeaderView::Fixed);
    for (int i = 0; i < ReturnTotalsStrip::kSections - 1; ++i)
        bar->resizeSection(i, i == 0 ? 90 : 120);
    // The cost of the returned goods is kept, not shown.
    bar->setSectionHidden(ReturnTotalsStrip::kSections - 1, true);
    bar->setFixedHeight(22);
    return bar;
}

}  // namespace

ReturnTotalsStrip::ReturnTotalsStrip(QWidget* parent) : QWidget(parent)
{
    m_captionModel = new QStandardItemModel(0, kSections, this);
    m_valueModel = new QStandardItemModel(0, kSections, this);
    for (int i = 0; i < kSections; ++i)
        m_captionModel->setHeaderData(i, Qt::Horizontal, kCaptions.at(i));
    m_captions = NewBar(QStringLiteral("HeaderControl2"), m_captionModel, this);
    m_values = NewBar(QStringLiteral("HeaderControl3"), m_valueModel, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_captions);
    layout->addWidget(m_values);
    clear();
}

void ReturnTotalsStrip::show(const ReturnTotals& totals)
{
    // The amounts as the strip shows them, to the cent.
    m_shown = totals;
    // Only the five amounts are rounded in the kept copy; item count and cost stay as given.
    for (Money* amount : {&m_shown.gross, &m_shown.discount, &m_shown.subtotal, &m_shown.tax, &m_shown.net})
        *amount = amount->roundTo2Decimals();
    // The fixed US locale groups thousands with commas whatever the system's settings: 1250 items
    // show as "1,250".
    setSectionText(0, QLocale(QLocale::English, QLocale::UnitedStates).toString(totals.itemCount));
    setSectionText(1, totals.gross.toText(2));
    setSectionText(2, totals.discount.toText(2));
    setSectionText(3, totals.subtotal.toText(2));
    setSectionText(4, totals.tax.toText(2));
    setSectionText(5, totals.net.toText(2));
    setSectionText(6, QString::number(totals.cost, 'g', 15));
}

ReturnTotals ReturnTotalsStrip::totals() const
{
    return m_shown;
}

void ReturnTotalsStrip::showItemCount(int count)
{
    // The kept count changes with the text, so totals() agrees with what is on screen.
    m_shown.itemCount = count;
    setSectionText(0, QLocale(QLocale::English, QLocale::UnitedStates).toString(count));
}

QString ReturnTotalsStrip::sectionText(int section) const
{
    return m_valueModel->headerData(section, Qt::Horizontal).toString();
}

void ReturnTotalsStrip::setSectionText(int section, const QString& text)
{
    // This writes the edit role, which QStandardItem stores as the display role, so sectionText
    // reads the same text back.
    m_valueModel->setHeaderData(section, Qt::Horizontal, text);
}

void ReturnTotalsStrip::clear()
{
    m_shown = ReturnTotals();
    setSectionText(0, QStringLiteral("0"));
    for (int section = 1; section <= 5; ++section)
        setSectionText(section, QStringLiteral("0.00"));
    setSectionText(6, QStringLiteral("0"));
}

}  // namespace quorbit
