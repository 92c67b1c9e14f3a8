#pragma once

#include "sales/InterestTransparentPlan.h"
#include "sales/SaleDocument.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;

// What the breakdown dialog takes from the sale that opens it.
struct FinancingSale {
    Money total;               // the invoice (or sale) total
    QDate date;                // the invoice (or sale) date
    bool saved = false;        // a saved document is on screen: its breakdown is shown
    Money advance;             // the advances applied to it
    int termDays = 0;          // cpa_dias of its payment term
    FinancingBreakdown held;   // the breakdown its screen holds
};

// The financing breakdown of a sale on instalments: initial payment, its top-up and
// unpaid part, the number of instalments and their schedule. Each field is checked
// when the cursor leaves it; "Aceptar" checks the whole and hands the breakdown to
// the caller. The invoice screen's dialog, the point of sale's and the one of the
// sale whose prices carry the interest share the fields and rules; they differ where
// the variant says.
class FinancingDialog : public QDialog {
    Q_OBJECT
public:
    // Invoice: the invoice screen's. PointOfSale: the counter sale's. InterestTransparent:
    // a sale whose line prices carry the interest: grace instalments, a schedule of
    // equal rows over instalments + grace, and with the external codes flag the
    // interest added to the amount to finance.
    enum class Variant { Invoice, PointOfSale, InterestTransparent };

    ~FinancingDialog() override;

    // Shows the sale: its total, the first due date its term proposes and, for a
    // saved sale, the breakdown held for it.
    void FormActivate(const FinancingSale& sale);

    // The field exits; false when the field refused (the cursor is back in it).
    bool editfac_inicialExit();
    bool editfac_completivo_inicialExit();
    bool editfac_inicial_no_pagadoExit();
    bool editfac_cuotasExit();
    bool editfac_vence_pcuotaExit();
    bool editfac_dia_pagoExit();
    bool editfpa_codigoExit();
    // "Monto Restante" and the fields that depend on it.
    void calcularestante();
    // Checks the whole and hands the breakdown back; false when a check refused (a
    // box holding a text that is no number among them: the plan is not handed back).
    bool btnAceptarClick();
    void btnCancelarClick();

    // The breakdown as "Aceptar" handed it back last.
    const FinancingBreakdown& breakdown() const { return m_result; }

    // "..." beside the payment method, where the variant has one: the cursor in the
    // code and the field lookup.
    void setPaymentMethodLookup(std::function<void()> lookup) { m_lookup = std::move(lookup); }

protected:
    FinancingDialog(Variant variant, Tfdatamodulo& dm, QWidget* parent);
    // Receives the breakdown once every check of "Aceptar" has passed.
    virtual void handBack(const FinancingBreakdown& breakdown) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* field(const QString& name) const { return m_edits.value(name); }
    // The amount typed into the box, read the one strict way: a text that is no
    // number is refused (Refusal), the cursor going back to the box.
    Money amountOf(const QString& name) const;
    // Runs a field's exit or "Aceptar" as one action: a refusal shows its message and
    // puts the cursor in the box it names; false when the step refused.
    bool runStep(const std::function<bool()>& step);
    void setEditable(const QString& name, bool editable);
    // Shows the message, puts the cursor back in the field and returns false.
    bool refuse(const QString& name, const QString& message);
    void buildSchedule();
    // The initial and the advance above what is left: the initial goes back to 0.
    bool refuseInitialAboveRemainder();
    // Closes the dialog, or its frame inside the main window's MDI area.
    void closeWindow();
    // The "..." button (named `name`) beside the payment method's description.
    void addPaymentMethodLookup(const QString& name);
    // The instalments, the grace instalments and the payment day as typed: whole
    // numbers, at least one instalment, no negative grace, a day from 0 (blank) to 31.
    // A refusal puts the cursor in the field and returns nothing.
    std::optional<int> typedInstalments();
    std::optional<int> typedGraceInstalments();
    std::optional<int> typedPaymentDay();
    // A whole number of at least `minimum` in the field, else the refusal.
    std::optional<int> typedCount(const QString& name, int minimum, const QString& refusal);

    Variant m_variant;
    Tfdatamodulo& m_dm;
    QHash<QString, QLineEdit*> m_edits;
    QHash<QObject*, std::function<bool()>> m_exits;
    QGridLayout* m_form = nullptr;       // caption and field, a row each
    QTableWidget* m_schedule = nullptr;  // sgDesglose
    QDate m_saleDate;
    int m_termDays = 0;
    Money m_advance;            // the advance of the financing
    double m_financingPercent = 0;
    FinancingBreakdown m_result;
    bool m_inExit = false;
    std::function<void()> m_lookup;
    // The header values an interest-transparent plan reads.
    InterestTransparentTerms m_interestTerms;

private:
    // "Aceptar"'s checks and the hand-back, run by btnAceptarClick as one action.
    bool acceptPlan();
    // The panels the dialog draws: the captions and fields, the schedule of
    // instalments and the buttons; and the field exits the dialog watches.
    QGridLayout* newFieldsPanel();
    QTableWidget* newSchedulePanel();
    QHBoxLayout* newButtonsRow();
    void watchFieldExits();
};

// "Desglose de Facturas": the invoice screen's breakdown dialog, opened by its
// "Desglose" button and gone when it closes.
class TFProFacturasDesglose : public FinancingDialog {
    Q_OBJECT
public:
    using Accepted = std::function<void(const FinancingBreakdown&)>;
    TFProFacturasDesglose(Tfdatamodulo& dm, Accepted accepted, QWidget* parent = nullptr);

    // "Limpiar": every field empty, the schedule one empty row.
    void btnLimpiarClick();

protected:
    TFProFacturasDesglose(Variant variant, Tfdatamodulo& dm, Accepted accepted, QWidget* parent);
    void handBack(const FinancingBreakdown& breakdown) override;

private:
    Accepted m_accepted;
};

}  // namespace quorbit
