#pragma once

#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {


// What choosing an item of the main menu or a quick-access button does.
enum class MenuStep {
    Submenu,           // opens its sub-items
    OpenWindow,        // opens windowClass as a child window
    InvoiceScreen,     // the invoice screen of the company's kind (InvoiceWindowClass)
    PreInvoiceScreen,  // the pre-invoice screen of the company's kind (PreInvoiceWindowClass)
    PointOfSale,       // the point of sale with its background window
    TriggerOption,     // chooses the menu item named by windowClass, as a click would
    Exit,              // closes the front child window, or the program
};

// Checks that run before the step; each refuses with its own message.
enum MenuGuard : unsigned {
    NoGuard = 0,
    GuardLocationRnc = 1,    // every fiscal location of the company has an RNC
    GuardCertificate = 2,    // the division's certificate has not expired
    GuardCashCustomer = 4,   // the invoicing parameters name an existing cash customer
};

// Hand-over values set just before the window opens.
enum class MenuPreset {
    None,
    DownPaymentReceipt,  // PresetDocumentType := the receivables' down-payment receipt type
    DownPaymentReturn,   // PresetDocumentType := the down-payment return type, return mode on
    CashReport,          // the cash report starts without a shift state
};

// One item of the main menu. Items are listed depth first (an item, then its
// sub-items); `parent` is the index of the item above it (-1 at the top). `name` is
// the component name the option groups store: given, or the letters and digits of
// the caption followed by how many items of that stem came before, plus one.
struct MenuEntry {
    int level = 0;
    QString caption;  // with its '&' accelerator
    MenuStep step = MenuStep::OpenWindow;
    QString windowClass;
    unsigned guards = NoGuard;
    MenuPreset preset = MenuPreset::None;
    QString shortcut;
    QString name;
    int parent = -1;
};

// A button of the quick-access panel. `option` is the menu item whose permission
// governs it (empty: a button that no menu item governs).
struct QuickAccessEntry {
    QString caption;
    QString option;
    MenuStep step = MenuStep::OpenWindow;
    QString windowClass;
    unsigned guards = NoGuard;
    QString hint;
};

// Deepest level of the main menu that option groups cover (the top items are level 0).
constexpr int kMenuOptionLevels = 5;

// The main menu and the quick-access panel of the program, from which the main
// window builds them and the option groups list their options.
const QList<MenuEntry>& MainMenuEntries();
const QList<QuickAccessEntry>& QuickAccessEntries();

// The entry of that component name; nullptr when there is none.
const MenuEntry* FindMenuEntry(const QString& name);

// Letters and digits (ASCII) of a caption: the stem of a component name.
QString ComponentStem(const QString& caption);

// Runs the guards (in the order location RNC, certificate, cash customer); each
// refusal shows its message and aborts silently.
void RunMenuGuards(SessionContext ctx, unsigned guards);

// Sets the hand-over values of the preset.
void ApplyMenuPreset(SessionContext ctx, MenuPreset preset);

// The invoice and pre-invoice screens of the company's kind; empty when the menu
// path must open nothing (one promissory-note format for the whole company).
QString InvoiceWindowClass(SessionContext ctx, bool fromMenu);
QString PreInvoiceWindowClass(SessionContext ctx, bool fromMenu);

}  // namespace quorbit
