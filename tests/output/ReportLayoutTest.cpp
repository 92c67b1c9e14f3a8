/*
 * Checks how report values are formatted, how text is wrapped, and where the layout puts bands and
 * components on the page. The layout tests build bands from small components, render them with
 * rows numbered from 1, and compare the resulting items' texts and millimetre positions with sums
 * worked out by hand. They set the estimated text measure on their layouts, so expected wrapping
 * and heights come from the same measure the layout uses. Rectangles given to components are
 * relative to their band, while those read from the document are relative to the page and include
 * the margin of 6.35 mm.
 */
#include "output/ReportLayout.h"

#include <gtest/gtest.h>

#include <QDate>

namespace quorbit::test {
namespace {

// Leaves the kind at its default, which prints the caption as it stands; callers change the kind
// afterwards for page numbers.
ReportComponent textAt(const QString& name, const QString& caption, QRectF rect)
{
    ReportComponent c;
    c.name = name;
    c.caption = caption;
    c.rectMm = rect;
    return c;
}

// The caption stays empty because the printed text comes from the row's column, put through the
// format.
ReportComponent fieldAt(const QString& name, const QString& column, QRectF rect, const QString& format = {})
{
    ReportComponent c = textAt(name, {}, rect);
    c.kind = ComponentKind::DataField;
    c.field = column;
    c.format = format;
    return c;
}

// Rows carry n from 1 and grp as the row index divided by the group size: 5 rows with "3" give grp
// 0, 0, 0, 1, 1. Without a size grp is an empty text in each row. A size must read as a whole
// number other than 0, since it is the divisor.
QList<QVariantMap> numberedRows(int count, const QString& groupEvery = {})
{
    QList<QVariantMap> rows;
    for (int i = 0; i < count; ++i)
        rows.append({{"n", i + 1}, {"grp", groupEvery.isEmpty() ? QString() : QString::number(i / groupEvery.toInt())}});
    return rows;
}

struct FormatCase {
    // Becomes part of the GoogleTest test name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    QVariant value;
    QString format;
    QString expected;
};

class FormatReportValueTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatReportValueTest, GivesTheDisplayFormatsOfPrintedDocuments)
{
    EXPECT_EQ(FormatReportValue(GetParam().value, GetParam().format), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatReportValueTest,
    testing::Values(
        FormatCase{"AmountWithThousands", QVariant(1234.5), "#,0.00", "1,234.50"},
        FormatCase{"ExactTextAmount", QVariant(QStringLiteral("1234567.895")), "###,###,##0.00", "1,234,567.90"},
        FormatCase{"FourDecimals", QVariant(12.3456), "#,0.0000", "12.3456"},
        FormatCase{"WholeNumber", QVariant(1500), "###,##0", "1,500"},
        FormatCase{"NullAmountIsZero", QVariant(), "#,0.00", "0.00"},
        FormatCase{"NegativeAmount", QVariant(-0.5), "#,0.00", "-0.50"},
        FormatCase{"DateInFormat", QVariant(QDate(2024, 3, 5)), "dd/MM/yyyy", "05/03/2024"},
        FormatCase{"DateWithoutFormat", QVariant(QDate(2024, 3, 5)), "", "05/03/2024"},
        FormatCase{"DateTimeInFormat", QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0))), "dd/MM/yyyy",
                   "05/03/2024"},
        FormatCase{"PlainText", QVariant(QStringLiteral("E320000000001")), "", "E320000000001"},
        // Dates as SQLite returns them: text, with or without the time.
        FormatCase{"DateTextInFormat", QVariant(QStringLiteral("2024-03-05")), "dd/MM/yyyy", "05/03/2024"},
        FormatCase{"DateTimeTextInFormat", QVariant(QStringLiteral("2024-12-31 23:59:58")), "dd/MM/yyyy",
                   "31/12/2024"},
        FormatCase{"DateTextInShortFormat", QVariant(QStringLiteral("2024-03-05T10:00:00")), "dd-MM-yy",
                   "05-03-24"},
        FormatCase{"DayFirstDateText", QVariant(QStringLiteral("05/03/2024")), "dd/MM/yyyy", "05/03/2024"},
        FormatCase{"ImpossibleDateTextStaysAsText", QVariant(QStringLiteral("2024-02-30")), "dd/MM/yyyy",
                   "2024-02-30"},
        FormatCase{"DateTextWithLetterStaysAsText", QVariant(QStringLiteral("2024-0A-05")), "dd/MM/yyyy",
                   "2024-0A-05"},
        FormatCase{"DateOfThreeDigitYear", QVariant(QDate(999, 1, 2)), "dd/MM/yyyy", "02/01/0999"},
        FormatCase{"DateInFormatWithoutCentury", QVariant(QDate(2024, 11, 25)), "dd/MM/yy", "25/11/24"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(WrapTextTest, BreaksAtBlanksKeepsLineBreaksAndCutsLongWords)
{
    const auto measure = EstimatedTextMeasure();
    ReportFont font;
    // Room for nine characters and a hair more, so two words of four fit with their blank and a
    // third goes to the next line.
    const double width = measure->widthMm(QStringLiteral("aaaa aaaa"), font) + 0.01;
    EXPECT_EQ(WrapText(QStringLiteral("aaaa aaaa aaaa"), width, font, *measure),
              QStringList({"aaaa aaaa", "aaaa"}));
    EXPECT_EQ(WrapText(QStringLiteral("aa\nbb"), width, font, *measure), QStringList({"aa", "bb"}));
    // A word without blanks is cut wherever the width runs out; joining the pieces must give back
    // all 30 letters, with no hyphen or blank added.
    const QStringList cut = WrapText(QString(30, QLatin1Char('a')), width, font, *measure);
    EXPECT_GT(cut.size(), 2);
    EXPECT_EQ(cut.join(QString()), QString(30, QLatin1Char('a')));
    for (const QString& line : cut)
        EXPECT_LE(measure->widthMm(line, font), width);
    // An empty text gives one empty line, not an empty list.
    EXPECT_EQ(WrapText(QString(), width, font, *measure), QStringList({QString()}));
}

// A text that fits stays as written, blanks and all; one a hair too wide breaks.
TEST(WrapTextTest, KeepsATextThatFitsAsWritten)
{
    const auto measure = EstimatedTextMeasure();
    ReportFont font;
    struct Case {
        const char* name;
        QString text;
        double extraMm;  // the width given beyond the text's own
        QStringList expected;
    } cases[] = {
        {"Exactly", "aaaa aaaa", 0, {"aaaa aaaa"}},
        {"DoubleBlank", "aa  bb", 0.01, {"aa  bb"}},
        {"LeadingAndTrailingBlanks", " aa bb ", 0.01, {" aa bb "}},
        {"TooWideByAHair", "aaaa aaaa", -0.01, {"aaaa", "aaaa"}},
        {"EachParagraphOnItsOwn", "aaaa aaaa\naa", 0, {"aaaa aaaa", "aa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Measures the first paragraph only; in the case with a line break the second one is
        // shorter and fits as well.
        const double width = measure->widthMm(c.text.section(QLatin1Char('\n'), 0, 0), font) + c.extraMm;
        EXPECT_EQ(WrapText(c.text, width, font, *measure), c.expected);
    }
}

// A letter layout: a page header, 10 mm detail rows, a 20 mm page footer with the
// page number; 279.4 - 2 x 6.35 - 10 (header) - 20 (footer) leaves room for 23 rows.
class PagedLayout : public testing::Test {
protected:
    void SetUp() override
    {
        layout.setTextMeasure(EstimatedTextMeasure());
        ReportBand& header = layout.addBand(BandKind::PageHeader, "header", 10);
        header.add(textAt("lblTitulo", "Listado", {0, 0, 100, 5}));
        // Logs the page number each time the header is about to print, which shows how often and
        // in what order pages were begun.
        header.beforePrint = [this](ReportBand&, const BandContext& c) { headerPages.append(c.pageNumber); };
        ReportBand& detail = layout.addBand(BandKind::Detail, "detail", 10);
        detail.add(fieldAt("dbN", "n", {0, 0, 30, 5}, "###,##0"));
        ReportBand& footer = layout.addBand(BandKind::PageFooter, "footer", 20);
        ReportComponent pageNumber = textAt("lblPagina", "Página {page} de {pages}", {0, 5, 60, 5});
        // This kind is what gets {page} and {pages} filled in. The component added after it holds
        // the same mark as ordinary text and must print it literally.
        pageNumber.kind = ComponentKind::SystemVariable;
        footer.add(pageNumber);
        footer.add(textAt("lblLiteral", "{page}", {70, 5, 20, 5}));
    }

    ReportLayout layout{"listado", ReportPageSetup::letter()};
    QList<int> headerPages;
};

TEST_F(PagedLayout, BreaksPagesRepeatsHeaderAndFooterAndNumbersPages)
{
    // At 23 rows a page, 50 rows fill two pages and leave 4 for the third.
    const ReportDocument doc = layout.render(numberedRows(50));

    ASSERT_EQ(doc.pages.size(), 3);
    EXPECT_EQ(doc.pageSizeMm, QSizeF(215.9, 279.4));
    EXPECT_EQ(headerPages, QList<int>({1, 2, 3}));
    // The footer keeps its place at the bottom of the page, at 253.05 mm, even on the last page
    // with its 4 rows.
    const double footerTop = 279.4 - 6.35 - 20;
    int rowsSeen = 0;
    for (int p = 0; p < 3; ++p) {
        ASSERT_NE(doc.find("lblTitulo", p), nullptr);
        EXPECT_DOUBLE_EQ(doc.find("lblTitulo", p)->rectMm.top(), 6.35);
        const ReportItem* footer = doc.find("lblPagina", p);
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->text, QString("Página %1 de 3").arg(p + 1));
        EXPECT_DOUBLE_EQ(footer->rectMm.top(), footerTop + 5);
        EXPECT_EQ(doc.find("lblLiteral", p)->text, "{page}") << "only page variables are replaced";
        for (const ReportItem& item : doc.pages[p].items)
            if (item.name == "dbN") {
                ++rowsSeen;
                // Adds the band's 10 mm, not the text's 5, because the whole row has to end above
                // the footer. The small tolerance absorbs rounding in the summed heights.
                EXPECT_LE(item.rectMm.top() + 10, footerTop + 0.001) << item.text.toStdString();
            }
    }
    EXPECT_EQ(rowsSeen, 50);
    // Rows run on in order: the first row of page 2 follows the last of page 1.
    EXPECT_EQ(doc.find("dbN", 0)->text, "1");
    EXPECT_EQ(doc.find("dbN", 1)->text, "24");
    // The repeated header takes the first 10 mm below the margin, so row 24 starts at 16.35 mm.
    EXPECT_DOUBLE_EQ(doc.find("dbN", 1)->rectMm.top(), 6.35 + 10);
}

TEST_F(PagedLayout, ContinuousPageIsAsLongAsItsContent)
{
    // Swapping the page setup is enough to turn the same bands into one endless page; the footer
    // then follows the last row instead of standing at a fixed height.
    layout.page = ReportPageSetup::roll80();
    const ReportDocument doc = layout.render(numberedRows(50));

    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_TRUE(doc.continuous);
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.width(), 80.01);
    // Both margins, the header, 50 rows and the footer come to 542.7 mm.
    EXPECT_NEAR(doc.pageSizeMm.height(), 6.35 + 10 + 50 * 10 + 20 + 6.35, 0.001);
    EXPECT_EQ(doc.find("lblPagina")->text, "Página 1 de 1");
}

TEST(ReportLayoutTest, GroupsBreakOnTheirColumnAndFootersSeeTheLastRowOfTheirGroup)
{
    ReportLayout layout("grupos", ReportPageSetup::letter());
    layout.setTextMeasure(EstimatedTextMeasure());
    ReportBand& gh = layout.addBand(BandKind::GroupHeader, "gh", 5);
    // Written in capitals while the rows hold "grp": the break column is matched without regard to
    // case.
    gh.breakField = "GRP";
    gh.add(fieldAt("dbGrupo", "grp", {0, 0, 20, 5}));
    layout.addBand(BandKind::Detail, "detail", 5).add(fieldAt("dbN", "n", {0, 0, 20, 5}));
    ReportBand& gf = layout.addBand(BandKind::GroupFooter, "gf", 5);
    gf.breakField = "grp";
    gf.add(fieldAt("dbUltimo", "n", {0, 0, 20, 5}));
    layout.addBand(BandKind::Summary, "summary", 5).add(textAt("lblFin", "Fin", {0, 0, 20, 5}));

    const ReportDocument doc = layout.render(numberedRows(5, "3"));

    // Group 0 prints its header, rows 1 to 3 and a footer with 3, although row 4 is what ended the
    // group. Group 1 follows with 4, 5 and a footer of 5, closed by the end of the rows, and the
    // summary comes last.
    EXPECT_EQ(doc.texts(), QStringList({"0", "1", "2", "3", "3", "1", "4", "5", "5", "Fin"}));
}

TEST(ReportLayoutTest, RowsReadOneAtATimeRenderAsTheirList)
{
    // Groups, pages and page numbers over 0, 1 and many rows: the two ways of giving
    // the rows lay out the same items.
    ReportLayout layout("grupos", ReportPageSetup::letter());
    layout.setTextMeasure(EstimatedTextMeasure());
    QList<int> eventRows;
    ReportBand& header = layout.addBand(BandKind::PageHeader, "header", 10);
    // Fields in the page header and footer depend on which row is current when a page opens or
    // closes, so reading a row too early or too late would change their text.
    header.add(fieldAt("dbPrimero", "n", {0, 0, 20, 5}));
    ReportBand& gh = layout.addBand(BandKind::GroupHeader, "gh", 5);
    gh.breakField = "grp";
    gh.add(fieldAt("dbGrupo", "grp", {0, 0, 20, 5}));
    ReportBand& detail = layout.addBand(BandKind::Detail, "detail", 8);
    detail.add(fieldAt("dbN", "n", {0, 0, 20, 5}));
    // Also compares the row index handed to the event, which the printed items do not show.
    detail.beforePrint = [&](ReportBand&, const BandContext& c) { eventRows.append(c.row); };
    ReportBand& gf = layout.addBand(BandKind::GroupFooter, "gf", 5);
    gf.breakField = "grp";
    gf.add(fieldAt("dbUltimo", "n", {0, 0, 20, 5}));
    ReportBand& footer = layout.addBand(BandKind::PageFooter, "footer", 10);
    ReportComponent pageNumber = textAt("lblPagina", "Página {page} de {pages}", {0, 0, 60, 5});
    pageNumber.kind = ComponentKind::SystemVariable;
    footer.add(pageNumber);
    footer.add(fieldAt("dbPie", "n", {70, 0, 20, 5}));

    // No rows, a single row, and 97 rows in 14 groups, the last one of 6. Those take 916 mm of
    // rows and group bands against 246.7 mm free on a page, so groups run across several page
    // breaks.
    for (int count : {0, 1, 97}) {
        const QList<QVariantMap> rows = numberedRows(count, "7");
        // The event appends to one shared list, so it is emptied before each of the two
        // renderings.
        eventRows.clear();
        const ReportDocument fromList = layout.render(rows);
        const QList<int> listEvents = eventRows;
        eventRows.clear();
        qsizetype index = 0;
        // The source fills the row and returns true, or returns false once the rows are used up,
        // and goes on doing so if asked again.
        const ReportDocument fromSource = layout.renderFrom([&](QVariantMap& row) {
            if (index >= rows.size())
                return false;
            row = rows.at(index++);
            return true;
        });
        EXPECT_EQ(eventRows, listEvents) << count;
        // Stops the test on a different page count, since the loop below indexes both documents
        // with the same page number.
        ASSERT_EQ(fromSource.pages.size(), fromList.pages.size()) << count;
        for (int p = 0; p < fromList.pages.size(); ++p) {
            EXPECT_EQ(fromSource.texts(p), fromList.texts(p)) << count << " page " << p;
            ASSERT_EQ(fromSource.pages[p].items.size(), fromList.pages[p].items.size());
            for (int i = 0; i < fromList.pages[p].items.size(); ++i)
                EXPECT_EQ(fromSource.pages[p].items[i].rectMm, fromList.pages[p].items[i].rectMm);
        }
    }
}

TEST(ReportLayoutTest, StretchingMemoGrowsItsBandAndPushesWhatStandsBelow)
{
    ReportLayout layout("memo", ReportPageSetup::roll80());
    layout.setTextMeasure(EstimatedTextMeasure());
    ReportBand& band = layout.addBand(BandKind::Detail, "detail", 10);
    // Lets the band become taller than its 10 mm when the memo inside it stretches.
    band.growHeight = true;
    ReportComponent memo = textAt("memo", QString("palabra ").repeated(20).trimmed(), {0, 0, 30, 4});
    memo.wordWrap = true;
    memo.stretch = true;
    band.add(memo);
    band.add(textAt("beside", "al lado", {32, 0, 20, 4}));
    band.add(textAt("below", "debajo", {0, 5, 30, 4}));
    ReportComponent hidden = textAt("hidden", "oculto", {0, 8, 30, 4});
    hidden.visible = false;
    band.add(hidden);

    const ReportDocument doc = layout.render({QVariantMap()});

    const ReportItem* m = doc.find("memo");
    ASSERT_NE(m, nullptr);
    // The wrapped lines are joined by line breaks in the item's text, so counting the breaks gives
    // the number of lines printed.
    const int lines = int(m->text.count('\n')) + 1;
    EXPECT_GT(lines, 3);
    const double lineHeight = layout.textMeasure().lineHeightMm(ReportFont());
    EXPECT_NEAR(m->rectMm.height(), lines * lineHeight, 0.001);
    EXPECT_DOUBLE_EQ(doc.find("beside")->rectMm.top(), 6.35);
    // The memo was drawn 4 mm high, so what stands below moves down by the growth alone. The text
    // beside it starts level with the memo and stays where it was.
    EXPECT_NEAR(doc.find("below")->rectMm.top(), 6.35 + 5 + (lines * lineHeight - 4), 0.001);
    EXPECT_EQ(doc.find("hidden"), nullptr);
    // The page ends at the lowest visible text plus the margin, not at the 10 mm band height plus
    // the growth, which would be 1 mm more. The hidden component reaches 3 mm lower than that text
    // in the design and must not count.
    EXPECT_NEAR(doc.pageSizeMm.height(), doc.find("below")->rectMm.bottom() + 6.35, 0.001);
}

TEST(ReportLayoutTest, SubReportPrintsItsRowsInPlaceAndPushesWhatFollows)
{
    auto sub = std::make_shared<ReportLayout>("pagos", ReportPageSetup::roll80());
    sub->setTextMeasure(EstimatedTextMeasure());
    sub->addBand(BandKind::Title, "title", 4).add(textAt("lblForma", "Forma de pago", {0, 0, 30, 4}));
    sub->addBand(BandKind::Detail, "row", 4).add(fieldAt("dbMonto", "monto", {30, 0, 20, 4}, "#,0.00"));

    ReportLayout layout("recibo", ReportPageSetup::roll80());
    layout.setTextMeasure(EstimatedTextMeasure());
    ReportBand& summary = layout.addBand(BandKind::Summary, "summary", 10);
    summary.growHeight = true;
    ReportComponent c;
    c.name = "ppSub";
    c.kind = ComponentKind::SubReport;
    // A height of 0 makes the whole length of the subreport count as growth.
    c.rectMm = {0, 2, 50, 0};
    c.subReport = sub;
    c.subReportRows = {QVariantMap{{"monto", 10}}, QVariantMap{{"monto", 2500.5}}};
    summary.add(c);
    summary.add(textAt("lblPie", "Gracias", {0, 3, 50, 4}));

    // There are no rows here, yet the summary band still prints once, and with it the subreport's
    // own rows.
    const ReportDocument doc = layout.render({});

    EXPECT_DOUBLE_EQ(doc.find("lblForma")->rectMm.top(), 6.35 + 2);
    const QList<const ReportItem*> amounts = doc.findAll("dbMonto");
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_EQ(amounts[1]->text, "2,500.50");
    // The subreport starts 2 mm into the band, then come its 4 mm title and the first 4 mm row,
    // which puts the second amount at 16.35 mm.
    EXPECT_DOUBLE_EQ(amounts[1]->rectMm.top(), 6.35 + 2 + 8);
    // The outer margin counts once; the subreport's own page margins are not added to it.
    EXPECT_DOUBLE_EQ(amounts[1]->rectMm.left(), 6.35 + 30);
    // Title and two rows make 12 mm, which moves this text from 9.35 to 21.35 mm.
    EXPECT_DOUBLE_EQ(doc.find("lblPie")->rectMm.top(), 6.35 + 3 + 12);
}

}  // namespace
}  // namespace quorbit::test
