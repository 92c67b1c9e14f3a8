#pragma once

#include "output/ReportPageStore.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace quorbit {

// The preview of a report whose pages are kept in a page store: it draws only the
// page it shows, so a report of thousands of pages opens at once and holds one page.
// "Imprimir" and "Exportar PDF" draw the pages one at a time from the store.
class ReportPagesPreview : public QDialog {
public:
    ReportPagesPreview(std::shared_ptr<const ReportPageStore> pages, QWidget* parent);

    int pageCount() const;
    int currentPage() const { return m_page; }  // from 0
    void showPage(int page);                    // kept within the pages
    // The dots per millimetre the page is drawn at: the screen's, times the zoom.
    double dotsPerMm() const;
    // The page as it is shown.
    const QImage& shownImage() const { return m_image; }

    // Every page on the printer, which is set up for the document first.
    void printOn(QPrinter& printer);
    // Every page into a PDF file.
    void exportPdf(const QString& path);

private:
    void redraw();
    void choosePrinter();
    void chooseFile();

    std::shared_ptr<const ReportPageStore> m_pages;
    int m_page = 0;
    QImage m_image;
    QScrollArea* m_area;
    QLabel* m_view;
    QSpinBox* m_number;
    QComboBox* m_zoom;
};

}  // namespace quorbit
