/*
 * Holds the main menu and the quick-access panel as fixed tables, together with the checks and
 * session values that go with their options. The menu is a flat list in display order; buildMenu
 * gives each entry a name and the index of its parent, and the panel refers to menu entries by
 * those names. RunMenuGuards tests the conditions an entry carries as bits, and ApplyMenuPreset
 * leaves values in the session for the window. The invoice and pre-invoice window classes are
 * chosen at call time from the session and the billing parameters.
 */
#include "session/MainMenu.h"

#include "platform/Prompt.h"
#include "session/CodeLookups.h"
#include "session/MainWindowRoutines.h"
#include "session/ModuleParameters.h"

#include <QHash>

namespace quorbit {

namespace {

// Name and parent are left unset here; buildMenu fills them in once the whole list exists, because
// both depend on the entries that come before.
MenuEntry item(int level, const QString& caption, const QString& windowClass, unsigned guards = NoGuard,
               MenuPreset preset = MenuPreset::None)
{
    MenuEntry e;
    e.level = level;
    e.caption = caption;
    e.step = MenuStep::OpenWindow;
    e.windowClass = windowClass;
    e.guards = guards;
    e.preset = preset;
    return e;
}

// No level is passed: a heading keeps the default one and stands at the top of the menu.
MenuEntry submenu(const QString& caption)
{
    MenuEntry e;
    e.caption = caption;
    e.step = MenuStep::Submenu;
    return e;
}

// For entries without a fixed window class, such as the invoice screens, whose class depends on
// the company, or the exit.
MenuEntry step(int level, const QString& caption, MenuStep what, unsigned guards = NoGuard)
{
    MenuEntry e;
    e.level = level;
    e.caption = caption;
    e.step = what;
    e.guards = guards;
    return e;
}

// Works in two passes: first the entries are appended in display order, then names and parents are
// worked out from their positions. Moving or inserting an entry can therefore change the generated
// number of a later one with the same stem, and the quick-access table spells those names out.
QList<MenuEntry> buildMenu()
{
    const unsigned rncAndCertificate = GuardLocationRnc | GuardCertificate;
    QList<MenuEntry> m;
    m << submenu(QStringLiteral("&Parametrización"))
      << item(1, QStringLiteral("Compañías y sucursales"), QStringLiteral("TFDefCompanias"))
      << item(1, QStringLiteral("Comprobantes fiscales"), QStringLiteral("TFdefComprobantesFiscales"))
      << item(1, QStringLiteral("Clasificación de comprobantes"), QStringLiteral("TFdefClasesDocumentos"))
      << item(1, QStringLiteral("Perfiles de Usuarios"), QStringLiteral("TFPerfilesUsuarios"));
    // last() is the entry just appended, the user profiles. An entry added between the two
    // statements would take the shortcut instead.
    m.last().shortcut = QStringLiteral("Ctrl+Alt+P");

    m << submenu(QStringLiteral("Clientes"))
      << item(1, QStringLiteral("Clientes"), QStringLiteral("TFdefClientes"))
      << item(1, QStringLiteral("Solicitud de cambio de datos"), QStringLiteral("TfCambioDatosClientes"))
      << item(1, QStringLiteral("Aprobación Solicitud de Cambio"),
              QStringLiteral("Tfaprobacionsolicitudcambiodatoscliente"))
      << item(1, QStringLiteral("Anulación Solicitud de Cambio"),
              QStringLiteral("Tfanulacionsolicitudcambiodatoscliente"))
      << item(1, QStringLiteral("Solicitud de crédito"), QStringLiteral("TFdefsolicitudcredito"))
      << item(1, QStringLiteral("Aprobación de solicitud de crédito"), QStringLiteral("TFAprobacionsolicitudcredito"));

    m << submenu(QStringLiteral("Procesos"))
      << item(1, QStringLiteral("Abrir caja"), QStringLiteral("TFProAbrircaja"))
      << item(1, QStringLiteral("Cierre de caja parcial"), QStringLiteral("TFProCerrarcaja"))
      << item(1, QStringLiteral("Cuadre de Caja"), QStringLiteral("TFRepCuadreCajaTurno2"))
      << item(1, QStringLiteral("Cotizaciones"), QStringLiteral("TFFacProCotizaciones"))
      << step(1, QStringLiteral("PreFacturas"), MenuStep::PreInvoiceScreen, GuardLocationRnc)
      << item(1, QStringLiteral("Generación de Facturas"), QStringLiteral("TFproGeneracionFacturas"), GuardLocationRnc)
      << step(1, QStringLiteral("Punto Venta"), MenuStep::PointOfSale, rncAndCertificate | GuardCashCustomer);
    // Named by hand; the rule below would have given PuntoVenta1. An entry that already has a name
    // is skipped there and uses up no number.
    m.last().name = QStringLiteral("mniPuntoVenta1");
    // Recibo de Inicial and Recibos de Ingresos open the same window class; the preset is what
    // tells them apart.
    m << step(1, QStringLiteral("Facturas"), MenuStep::InvoiceScreen, rncAndCertificate)
      << item(1, QStringLiteral("Devoluciones"), QStringLiteral("TFProDevoluciones"), rncAndCertificate)
      << item(1, QStringLiteral("Recibo de Inicial"), QStringLiteral("TFProTransacciones"), NoGuard,
              MenuPreset::DownPaymentReceipt)
      << item(1, QStringLiteral("Recibos en cola"), QStringLiteral("TFProreciboscola"))
      << item(1, QStringLiteral("Impresión de recibos en cola"), QStringLiteral("TFProimpresionreciboscola"))
      << item(1, QStringLiteral("Recibos de Ingresos"), QStringLiteral("TFProTransacciones"))
      << item(1, QStringLiteral("Devolución de Inicial"), QStringLiteral("Tfproregistronotasdebitocredito"), NoGuard,
              MenuPreset::DownPaymentReturn)
      << item(1, QStringLiteral("Desembolsos y otros ingresos"), QStringLiteral("TFProDesembolsosCaja"))
      << item(1, QStringLiteral("Notas de créditos"), QStringLiteral("Tfnotasdecreditos"))
      << item(1, QStringLiteral("Autorizar reimpresión"), QStringLiteral("TFAutorizacionReImpresionTransacciones"));

    m << item(0, QStringLiteral("Monitoreo de eCF"), QStringLiteral("TFConsultaEstadosECF_Estados"));

    m << submenu(QStringLiteral("Reportes"))
      << item(1, QStringLiteral("Reporte de Cuadre de Caja"), QStringLiteral("TFRepCuadreCajaTurno"), NoGuard,
              MenuPreset::CashReport)
      << item(1, QStringLiteral("Facturas"), QStringLiteral("TFRepFacturasComprobantesFiscales"));

    m << item(0, QStringLiteral("Cambiar Constraseña"), QStringLiteral("TFCambiarClave"))
      << step(0, QStringLiteral("Sa&lir"), MenuStep::Exit);

    // Component names and parents.
    QHash<QString, int> counts;
    // Holds, for each level, the index of the latest entry seen there, which is the parent of
    // whatever follows one level deeper.
    QList<int> lastAtLevel;
    for (int i = 0; i < m.size(); ++i) {
        MenuEntry& e = m[i];
        if (e.name.isEmpty()) {
            // Numbers start at 1 for each stem and count in menu order, headings included: the
            // Clientes heading becomes Clientes1 and the option under it Clientes2. In the same
            // way Facturas under Procesos is Facturas1 and the one under Reportes is Facturas2.
            const QString stem = ComponentStem(e.caption);
            e.name = stem + QString::number(++counts[stem]);
        }
        // Resizing also drops the deeper levels of the branch just left. The level may rise by one
        // at most from an entry to the next, since the slot of a skipped level would hold 0 and
        // not a real parent.
        lastAtLevel.resize(e.level + 1);
        lastAtLevel[e.level] = i;
        // The Clientes option at index 6 gets parent 5, its heading; top-level entries get -1.
        e.parent = e.level == 0 ? -1 : lastAtLevel[e.level - 1];
    }
    return m;
}

// The values are passed by position, so their order must follow the fields of QuickAccessEntry.
QuickAccessEntry quick(const QString& caption, const QString& option, MenuStep what, const QString& windowClass,
                       unsigned guards = NoGuard, const QString& hint = QString())
{
    return {caption, option, what, windowClass, guards, hint};
}

}  // namespace

// Accented letters are dropped, not replaced, and so are spaces and the & of the shortcut key:
// "Solicitud de crédito" gives "Solicituddecrdito" and "Sa&lir" gives "Salir". Without the limit
// of 128 the é would pass as a letter.
QString ComponentStem(const QString& caption)
{
    QString stem;
    for (const QChar c : caption) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            stem += c;
    }
    return stem;
}

// Built on the first call and kept until the program ends. The list never changes afterwards, so
// the pointers given out by FindMenuEntry stay valid.
const QList<MenuEntry>& MainMenuEntries()
{
    static const QList<MenuEntry> entries = buildMenu();
    return entries;
}

const QList<QuickAccessEntry>& QuickAccessEntries()
{
    const MenuStep open = MenuStep::OpenWindow;
    // The second value must match a name generated by buildMenu letter for letter; it is empty for
    // windows that the menu does not offer. Guards are repeated here, so a change to those of
    // Facturas or PreFacturas in the menu has to be made in both places. Recibo de inicial is a
    // TriggerOption entry and carries the name of the menu entry where the others have a window
    // class.
    static const QList<QuickAccessEntry> entries{
        quick(QStringLiteral("Clientes"), QStringLiteral("Clientes2"), open, QStringLiteral("TFdefClientes")),
        quick(QStringLiteral("Recibo de ingreso"), QStringLiteral("RecibosdeIngresos1"), open,
              QStringLiteral("TFProTransacciones")),
        quick(QStringLiteral("Facturas"), QStringLiteral("Facturas1"), MenuStep::InvoiceScreen, QString(),
              GuardLocationRnc | GuardCertificate),
        quick(QStringLiteral("Solicitud crédito"), QStringLiteral("Solicituddecrdito1"), open,
              QStringLiteral("TFdefsolicitudcredito")),
        quick(QStringLiteral("Prefacturas"), QStringLiteral("PreFacturas1"), MenuStep::PreInvoiceScreen, QString(),
              GuardLocationRnc),
        quick(QStringLiteral("Notas"), QString(), open, QStringLiteral("TFDefNotasClientes"), NoGuard,
              QStringLiteral("Registro de notas a clientes")),
        quick(QStringLiteral("Reporte de notas"), QString(), open, QStringLiteral("TFRepNotasClientes")),
        quick(QStringLiteral("Conduces"), QString(), open, QStringLiteral("TFproGeneracionConduces")),
        quick(QStringLiteral("Imprimir conduce"), QString(), open, QStringLiteral("TFproImprimirConduces")),
        quick(QStringLiteral("Recibo de inicial"), QStringLiteral("RecibodeInicial1"), MenuStep::TriggerOption,
              QStringLiteral("RecibodeInicial1")),
        quick(QStringLiteral("Consulta CXC"), QString(), open, QStringLiteral("TFConCuentasporCobrarAvanzada")),
        quick(QStringLiteral("Cotizaciones"), QStringLiteral("Cotizaciones1"), open,
              QStringLiteral("TFFacProCotizaciones")),
    };
    return entries;
}

// The name must match exactly, upper and lower case included; an unknown one gives a null pointer,
// which the caller has to test for.
const MenuEntry* FindMenuEntry(const QString& name)
{
    for (const MenuEntry& e : MainMenuEntries()) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// The bits are tested independently, so one entry can carry several. Punto Venta carries all
// three, tested in the order location, certificate, cash customer.
void RunMenuGuards(SessionContext ctx, unsigned guards)
{
    if (guards & GuardLocationRnc)
        RequireLocationRnc(ctx);
    if (guards & GuardCertificate)
        RequireValidCertificate(ctx);
    if (guards & GuardCashCustomer) {
        const auto p = OpenModuleParameters(ctx, QStringLiteral("FAC"));
        // A missing parameter row and a blank customer code both end as an empty string and get
        // the same message.
        const QString customer = p ? p->value(QStringLiteral("par_clt_codigo")).toString().trimmed() : QString();
        if (customer.isEmpty())
            ctx.prompt.refuse(QStringLiteral("STOP!!! Antes de abrir esta opción, debe definir el cliente de contado "
                                              "por defecto en los parámetros de facturación."));
        // Here a code is defined but leads to no customer, hence a message of its own.
        if (!FindCustomer(ctx, customer, true).found())
            ctx.prompt.refuse(QStringLiteral("STOP!!! El cliente de contado por defecto no existe."));
    }
}

// Receipts take their document type from the CXC parameters and returns from the FAC ones. Without
// a parameter row the type becomes empty, so one left by an earlier option does not remain. None
// leaves the session untouched.
void ApplyMenuPreset(SessionContext ctx, MenuPreset preset)
{
    Session& s = ctx.session;
    switch (preset) {
    case MenuPreset::None:
        break;
    case MenuPreset::DownPaymentReceipt: {
        const auto p = OpenModuleParameters(ctx, QStringLiteral("CXC"));
        s.PresetDocumentType = p ? p->value(QStringLiteral("tdo_recibos_cr")).toString() : QString();
        break;
    }
    case MenuPreset::DownPaymentReturn: {
        const auto p = OpenModuleParameters(ctx, QStringLiteral("FAC"));
        s.PresetDocumentType = p ? p->value(QStringLiteral("tdo_devolucion_inicial")).toString() : QString();
        s.DownPaymentReturnMode = true;
        break;
    }
    case MenuPreset::CashReport:
        // Emptied so that a shift state from an earlier use does not carry over into the report.
        s.CashReportShiftState.clear();
        break;
    }
}

namespace {

// False as well when there are no FAC parameters; the test of p has to come first, as the value is
// read through it.
bool singlePromissoryNoteFormat(SessionContext ctx)
{
    const auto p = OpenModuleParameters(ctx, QStringLiteral("FAC"));
    return p && p->value(QStringLiteral("par_formato_pagare_unico")).toString() == QLatin1String("S");
}

}  // namespace

// The first match wins: a GRANCERA company gets the MTR window even with interest-transparent
// invoicing on. An empty result means that no single class applies, which happens only when called
// from the menu, so a menu caller must test for it before opening anything.
QString InvoiceWindowClass(SessionContext ctx, bool fromMenu)
{
    const Session& s = ctx.session;
    if (s.CompanyBusinessType == QLatin1String("GRANCERA"))
        return QStringLiteral("TFProFacturasMTR");
    if (s.InterestTransparentInvoicing)
        return QStringLiteral("TFProFacturasTI");
    // fromMenu is tested first, so the parameters are read only for calls from the menu.
    if (fromMenu && singlePromissoryNoteFormat(ctx))
        return QString();
    return QStringLiteral("TFProFacturas");
}

// Follows the same order as InvoiceWindowClass but without the business type: a GRANCERA company
// gets the ordinary pre-invoice windows. The empty result has the same meaning here.
QString PreInvoiceWindowClass(SessionContext ctx, bool fromMenu)
{
    if (ctx.session.InterestTransparentInvoicing)
        return QStringLiteral("TfproPrefacturasti");
    if (fromMenu && singlePromissoryNoteFormat(ctx))
        return QString();
    return QStringLiteral("TfproPrefacturas");
}

}  // namespace quorbit
