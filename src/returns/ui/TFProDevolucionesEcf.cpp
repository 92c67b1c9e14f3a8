// The returns window's e-CF: the issue of the shown return, and the e-CF monitor's
// two buttons " R eNCF" (send again) and "C eNCF" (new e-NCF, then send).

#include "returns/ui/TFProDevoluciones.h"

#include "ecf/ReturnEcfIssue.h"
#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/HeldPrompt.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "returns/ReturnNcf.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

CreditDocumentKind EcfKindOf(const ReturnDocumentKind& kind)
{
    return kind.documentClass == QLatin1String("NC") ? CreditDocumentKind::CreditNote
                                                     : CreditDocumentKind::SalesReturn;
}

// Runs a re-issue button's work: any error it ends with is shown after
// "Proceso cancelado debito al siguiente mensaje: ", once every transaction it
// opened has been rolled back.
void RunReissue(Prompt& prompt, const std::function<void()>& work)
{
    RunAction(prompt, [&] {
        try {
            work();
        } catch (const Refusal& refusal) {
            throw Refusal(ReissueCancelledText() + refusal.text()).withFocus(refusal.focus());
        } catch (const UserError& error) {
            throw Refusal(ReissueCancelledText() + error.text());
        }
    });
}

}  // namespace

// The shown return's e-CF through the issue entry, its steps told on Panel_Mensaes.
// Runs with no transaction open; true when it ended issued and recorded.
bool TFProDevoluciones::issueEcf()
{
    ReturnEcfRequest request;
    request.locationIssuesEcf = m_state.LocationIssuesEcf;
    request.documentType = text(QStringLiteral("editTdo_codigo"));
    request.numberText = text(QStringLiteral("editdev_codigo"));
    request.shown.customerName = text(QStringLiteral("editcliente"));
    request.shown.invoiceDocumentType = text(QStringLiteral("edittdo_codigo_referencia"));
    request.shown.invoiceNumber = text(QStringLiteral("editfac_codigo_referencia"));
    request.shown.invoiceEncf = text(QStringLiteral("editfac_ncf"));
    request.shown.encf = text(QStringLiteral("editncf_codigo"));
    request.kind = EcfKindOf(m_kind);

    EcfStatusPanel panel;
    panel.show = [this](const QString& message) {
        Panel_Mensaes->setText(message);
        Panel_Mensaes->show();
        Panel_Mensaes->repaint();
    };
    panel.hide = [this] { Panel_Mensaes->hide(); };
    // However the attempt ends, its steps leave the status line: what came of it was
    // shown as a message (a step left there would read as work still going on).
    struct PanelHider {
        QLabel* label;
        ~PanelHider() { label->hide(); }
    } hider{Panel_Mensaes};
    ReturnEcfAttempt attempt;
    return generareNCFDV(m_dm.context(), request, attempt, panel, ecfSleeper ? *ecfSleeper : ThreadSleeper());
}

// " R eNCF": after the question, the same e-NCF is sent again, once; once sent, the
// return prints without issuing again.
void TFProDevoluciones::btnReenviarencfClick()
{
    if (!m_dm.prompt().confirm(CreditDocumentEcfTextsOf(EcfKindOf(m_kind)).resendQuestion))
        return;
    btnReenviarencf->setEnabled(false);
    bool issued = false;
    RunReissue(m_dm.prompt(), [&] { issued = issueEcf(); });
    // The send just made is the one the print would make: it prints without another.
    if (issued)
        printReturn(false);
}

// "C eNCF": after the question, one short transaction takes the next free e-NCF and
// writes it into the return (the concept naming the one it replaces, the return
// counted as printed); its messages wait for its end. Then the new e-NCF is issued
// and, once sent, the return prints without issuing again. Without a number from the
// sequence the return stays as it was.
void TFProDevoluciones::btncambiarencfClick()
{
    if (!m_dm.prompt().confirm(ReplaceEcfNumberQuestion()))
        return;
    bool issued = false;
    RunReissue(m_dm.prompt(), [&] {
        const SessionContext ctx = m_dm.context();
        const Session& s = ctx.session;
        const QString type = text(QStringLiteral("editTdo_codigo"));
        const QString numberText = text(QStringLiteral("editdev_codigo"));
        // No number is taken for a return that is not there to receive it.
        if (numberText.isEmpty())
            throw Refusal(QStringLiteral("Debe especificar un numero de Factura. Por favor Verifíque.!"))
                .withFocus(QStringLiteral("editdev_concepto"));
        bool whole = false;
        const qint64 number = numberText.toLongLong(&whole);
        if (!whole)
            throw Refusal(QStringLiteral("'%1' no es un número entero válido.").arg(numberText))
                .withFocus(QStringLiteral("editdev_codigo"));

        HeldPrompt held(ctx.prompt, false);
        const SessionContext inside{ctx.db, ctx.session, held, ctx.audit};
        Notices notices;
        QString ncf;
        QString replacedConcept;
        try {
            Transaction tx(ctx.db);
            ncf = TakeNewReturnNcf(inside, notices,
                                   ReturnNcfRequest{s.CurrentLocation, type, text(QStringLiteral("editncf_codigo")),
                                                    text(QStringLiteral("editfac_ncf"))});
            const Row key{{"cia_codigo", s.CurrentCompany},
                          {"loc_codigo", s.CurrentLocation},
                          {"tdo_codigo", type},
                          {"dev_codigo", number}};
            const std::optional<Row> stored =
                ctx.db.row(QStringLiteral("SELECT dev_ncf FROM devoluciones_ventas WHERE cia_codigo = ? AND "
                                          "loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
                           {s.CurrentCompany, s.CurrentLocation, type, number});
            if (stored) {
                replacedConcept = QStringLiteral("Este eNCF sustituye el ") + stored->text("dev_ncf").trimmed();
                ctx.db.update(BaseTable("devoluciones_ventas"), key,
                              Row{{"ncf_codigo", ncf.left(3)},
                                  {"dev_concepto", replacedConcept},
                                  {"dev_ncf", ncf},
                                  {"dev_impresa", QStringLiteral("S")}});
            }
            tx.commit();
        } catch (...) {
            held.release();
            throw;
        }
        held.release();
        notices.showTo(ctx.prompt);
        setText(QStringLiteral("editncf_codigo"), ncf);
        if (!replacedConcept.isEmpty())
            setText(QStringLiteral("editdev_concepto"), replacedConcept);
        issued = issueEcf();
    });
    if (issued)
        printReturn(false);
}

}  // namespace quorbit
