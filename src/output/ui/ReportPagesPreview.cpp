/*
 * Shows the pages of a report store one at a time, and prints or exports them by passing the whole
 * store through a sink. The buttons, shortcuts and spin box all end in showPage(), which bounds
 * the page and calls redraw(); a change of zoom goes to redraw() directly. The current page is
 * counted from 0 inside and from 1 in the spin box. The image last drawn is kept, and a null image
 * marks a page that could not be drawn.
 */
#include "output/ui/ReportPagesPreview.h"

#include "output/ReportPainter.h"
#include "output/ui/ReportPrinting.h"
#include "platform/Errors.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Percentages; the constructor stores each one as its combo item's data, where dotsPerMm() reads
// it back, and picks its starting zoom by position in this list.
const int kZooms[] = {50, 75, 100, 125, 150, 200};

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this Enter in the page box would also
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

ReportPagesPreview::ReportPagesPreview(std::shared_ptr<const ReportPageStore> pages, QWidget* parent)
    : QDialog(parent)
    , m_pages(std::move(pages))
    , m_area(new QScrollArea(this))
    , m_view(new QLabel(this))
    , m_number(new QSpinBox(this))
    , m_zoom(new QComboBox(this))
{
    setWindowTitle(m_pages->frame().name);
    m_view->setObjectName(QStringLiteral("pagina"));
    m_view->setAlignment(Qt::AlignCenter);
    m_area->setWidget(m_view);
    m_area->setWidgetResizable(true);
    m_area->setAlignment(Qt::AlignCenter);
    m_number->setObjectName(QStringLiteral("numeroPagina"));
    // The upper end is at least 1, so a store without pages still gives the valid range 1 to 1.
    m_number->setRange(1, qMax(1, pageCount()));
    m_zoom->setObjectName(QStringLiteral("zoom"));
    for (int zoom : kZooms)
        m_zoom->addItem(QStringLiteral("%1 %").arg(zoom), zoom);
    // Index 2 is the 100 % entry, so a change to kZooms must keep this in step. It is set before
    // the signals are connected, so the first drawing is the redraw() that ends the constructor.
    m_zoom->setCurrentIndex(2);

    QPushButton* first = button(this, QStringLiteral("btnPrimera"), QStringLiteral("|<"));
    QPushButton* previous = button(this, QStringLiteral("btnAnterior"), QStringLiteral("<"));
    QPushButton* next = button(this, QStringLiteral("btnSiguiente"), QStringLiteral(">"));
    QPushButton* last = button(this, QStringLiteral("btnUltima"), QStringLiteral(">|"));
    QPushButton* print = button(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"));
    QPushButton* pdf = button(this, QStringLiteral("btnExportarPdf"), QStringLiteral("Exportar PDF"));
    QPushButton* close = button(this, QStringLiteral("btnCerrar"), QStringLiteral("Cerrar"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(first);
    bar->addWidget(previous);
    bar->addWidget(new QLabel(QStringLiteral("Página"), this));
    bar->addWidget(m_number);
    bar->addWidget(new QLabel(QStringLiteral("de %1").arg(pageCount()), this));
    bar->addWidget(next);
    bar->addWidget(last);
    bar->addSpacing(12);
    bar->addWidget(m_zoom);
    bar->addStretch(1);
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_area, 1);
    resize(900, 700);

    connect(first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(last, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    // The box counts from 1: typing 5 shows page 4 of the store.
    connect(m_number, &QSpinBox::valueChanged, this, [this](int number) { showPage(number - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    connect(print, &QPushButton::clicked, this, [this] { choosePrinter(); });
    connect(pdf, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(new QShortcut(QKeySequence(Qt::Key_PageDown), this), &QShortcut::activated, this,
            [this] { showPage(m_page + 1); });
    connect(new QShortcut(QKeySequence(Qt::Key_PageUp), this), &QShortcut::activated, this,
            [this] { showPage(m_page - 1); });
    redraw();
}

int ReportPagesPreview::pageCount() const { return m_pages->pageCount(); }

void ReportPagesPreview::showPage(int page)
{
    // Callers may step past either end: with 12 pages, a request for 12 becomes 11 and one for -1
    // becomes 0. Without pages the result is 0.
    page = qBound(0, page, qMax(0, pageCount() - 1));
    // The page already shown is not drawn again, unless its last drawing failed and left a null
    // image; then asking for it again is a new try.
    if (page == m_page && !m_image.isNull())
        return;
    m_page = page;
    redraw();
}

double ReportPagesPreview::dotsPerMm() const
{
    // The screen's dots per inch over 25.4 mm, times the zoom: at 96 dpi and 150 % that is 3.78 ×
    // 1.5, about 5.67 dots per millimetre.
    return logicalDpiX() / 25.4 * m_zoom->currentData().toInt() / 100.0;
}

void ReportPagesPreview::redraw()
{
    {
        // Setting the value would otherwise come back through valueChanged to showPage(); after a
        // failed page, whose image is null, that would draw the new page twice. The blocker ends
        // with its block, before the drawing.
        const QSignalBlocker quiet(m_number);
        m_number->setValue(m_page + 1);
    }
    // Only the shown page is read back and drawn.
    try {
        m_image = RenderReportPage(m_pages->page(m_page), m_pages->frame().pageSizeMm, dotsPerMm());
    } catch (const UserError& e) {
        // The null image lets showPage() try this page again, and the error's text takes the place
        // of the previous page in the label.
        m_image = QImage();
        m_view->setText(e.text());
        return;
    }
    m_view->setPixmap(QPixmap::fromImage(m_image));
}

void ReportPagesPreview::printOn(QPrinter& printer)
{
    // Draws with the printer's settings as they stand: choosePrinter() has configured page size
    // and margins before it calls this.
    ReportPaintSink sink(printer);
    m_pages->sendTo(sink);
}

void ReportPagesPreview::exportPdf(const QString& path)
{
    ReportPdfSink sink(path);
    m_pages->sendTo(sink);
}

void ReportPagesPreview::choosePrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    // Done before the dialog opens, so that the dialog starts from the document's page size and
    // the user's own choices there come last.
    ConfigureReportPrinter(printer, m_pages->frame());
    // Without a printer the print dialog writes a PDF: it offers the document's name
    // in the user's documents folder.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        printer.setOutputFileName(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                      .filePath(m_pages->frame().name + QStringLiteral(".pdf")));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The error is shown here because this runs from a button's signal, and an exception must not
    // pass through Qt's event handling.
    try {
        printOn(printer);
    } catch (const UserError& e) {
        QMessageBox::warning(this, windowTitle(), e.text());
    }
}

void ReportPagesPreview::chooseFile()
{
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(m_pages->frame().name + QStringLiteral(".pdf"));
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Exportar PDF"), suggested, QStringLiteral("PDF (*.pdf)"));
    // An empty path means that the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    try {
        exportPdf(path);
    } catch (const UserError& e) {
        QMessageBox::warning(this, windowTitle(), e.text());
    }
}

}  // namespace quorbit
