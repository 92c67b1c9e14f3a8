#pragma once

#include "output/ReportDocument.h"
#include "platform/ui/FieldExits.h"
#include "preinvoices/Quotation.h"
#include "preinvoices/QuotationLayout.h"
#include "sales/ItemGridLayout.h"
#include "sales/SalePriceCheck.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QHeaderView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;

namespace quorbit {

class RuleGrid;
class Tfdatamodulo;
class WindowRegistry;

// "Cotizaciones": a sales quotation typed into a header and an article grid, saved,
// reopened by its number, closed by hand and printed. The window reads its boxes and
// grid into a Quotation and hands it to the quotation's routines; the grid's price
// cell asks for the price right through the shared price check.
class TFFacProCotizaciones : public QWidget {
    Q_OBJECT
public:
    TFFacProCotizaciones(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* parent = nullptr);
    ~TFFacProCotizaciones() override;

    void FormActivate();
    void editTdo_codigoExit();
    void editcot_codigoExit();
    void editclt_codigoExit();
    void editven_codigoExit();
    void asesven_codigoExit();
    void editcpa_codigoExit();
    void editalm_codigoExit();
    void editmon_codigoExit();
    void editcot_fechaExit();
    // The discount percent: a valid percent recalculates every row.
    void editcot_porciento_descuentoExit();
    void btnGrabarClick();
    void btnImprimirClick();
    void btnCerrarClick();
    void btnLimpiarClick();

    // The quotation as the screen holds it now (header boxes and grid).
    Quotation readScreen();
    RuleGrid* grid() const { return sgDetalle; }
    // The five totals as shown.
    QString totalText(int section) const;

    // The supervisor who approves a price change (the login window's approval by
    // default); tests put their own.
    void setSupervisorAuthorisation(SupervisorAuthorisation authorise) { m_authorise = std::move(authorise); }
    // The article lookup of an unknown code: the code chosen (the main window's F5
    // search by default).
    std::function<QString(const QString& typed)> articleLookup;
    // Where the printed quotation goes (the maximised preview by default).
    std::function<void(const ReportDocument& doc)> previewReport;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* addEdit(const QString& name);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    void buildGrid();
    void runExit(const std::function<void()>& exit);
    // The cursor into the cell of `field` on the first row a save refused as incomplete.
    void focusOnIncompleteRow(LineField field);
    void focusOn(const QString& name);
    void clearScreen();
    void showQuotation(const Quotation& quotation);
    void writeLines(const QList<QuotationLine>& lines);
    QList<QuotationLine> readLines() const;
    void showTotals();
    bool leaveCell(int row, int column);
    void enterCell(int row, int column);
    bool keyPress(const QString& text);
    std::optional<int> completeRow(int row);
    void openSystemMessage(const QString& text);
    QDate typedDate() const;
    void setSaveAndClose(bool enabled);
    // The number in its box for a close or a print; 0 (with the message, the cursor
    // back in the box) when there is none.
    qint64 numberToUse();

    Tfdatamodulo& m_dm;
    const WindowRegistry* m_registry;
    FieldExits m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QPlainTextEdit* editcot_concepto;
    QRadioButton* rbPorMayor;
    QRadioButton* rbDetalle;
    QCheckBox* cbImprimirPrecio;
    QWidget* pnlImprimirPrecio;
    QPushButton* btnGrabar;
    QPushButton* btnImprimir;
    QPushButton* btnCerrar;
    QPushButton* btnLimpiar;
    RuleGrid* sgDetalle = nullptr;
    QHeaderView* hcTotales = nullptr;
    QStandardItemModel* m_totalsModel = nullptr;

    QuotationSettings m_settings;
    bool m_viewOnly = false;  // the quotation on screen was handed over to be looked at only
    bool clt_ind_impuesto = true;
    qint64 m_loadedNumber = 0;
    QString m_articleWhenEntered;  // ls_art
    SalePriceCheck m_priceCheck;
    SupervisorAuthorisation m_authorise;
    QuotationLayout m_layout;
};

// Registers "TFFacProCotizaciones" (the menu item and quick-access button
// "Cotizaciones").
void RegisterQuotationWindow(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
