#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace quorbit {

struct ItemGridRuleSet;

// What a line rule does with a value beyond its limit (a quantity above the stock, a
// price below the minimum by margin).
enum class LimitBreach {
    AskAndMark,  // the user is asked; a Yes keeps the value and marks the line, a No refuses
    Refuse,      // refused outright
};

// Where a line's ITBIS rate comes from.
enum class LineTaxRate {
    Company,  // the company's rate (cia_itbis) for every line
    Article,  // the article's own rate (art_porciento_itbis), the company's when it has none
};

// The discount limits a line's discount must keep when its cell is left.
enum class DiscountLimit {
    LocationAndUser,  // the location's maximum refuses; beyond the user's maximum the user is asked
    Location,         // the location's maximum only
};

// How the item grid's line rules treat a sale of one kind: the standard invoice's
// rules, or those of a screen that composes the same grid with other limits. A
// default-constructed policy is the standard invoice's.
struct ItemGridPolicy {
    // A quantity above the stock of a stock-controlled line. Asking needs back orders
    // allowed (without them the quantity is refused either way).
    LimitBreach stock = LimitBreach::AskAndMark;
    // A price below the article's minimum price by margin.
    LimitBreach minimumPrice = LimitBreach::AskAndMark;
    LineTaxRate taxRate = LineTaxRate::Company;
    DiscountLimit discountLimit = DiscountLimit::LocationAndUser;
    // The article's offer is looked up again when the quantity changes; false: only
    // when the article is entered.
    bool offersOnQuantity = true;
    // The lines carry the price before the financing interest and the down payment's
    // share of each unit: the layout must show both.
    bool interestColumns = false;
    // Deleting a line (Ctrl+Delete) needs the right to delete items, a supervisor's
    // when the user lacks it; false: any line may be deleted.
    bool deletionNeedsRight = true;
    // A double click on "RETIRO" also turns "S" back into "N".
    bool deliveredLaterToggles = false;
    // The quantity an article takes when it is entered on a line (another article
    // than the one the cell held), before its offer is looked up: a transport
    // vehicle's capacity. Unset, or nothing returned: the line keeps its quantity.
    std::function<std::optional<double>()> quantityOnEntry;
    // A code typed into the article cell may be a serial number (articulo_serie).
    bool serialNumbers = true;
    // An assembled article costs what its components cost; false: the warehouse's
    // cost like any other article.
    bool assembledCost = true;
    // The totals of a typed line warn when they pass the location's maximum sale.
    bool locationMaximumWarning = true;
    // The recalculation of a credit document compares its net with what the articles'
    // margins and the financing's interest should earn, and marks every line for
    // authorisation when it falls short.
    bool expectedInterestCheck = true;
    // The document's own line rules (ItemGridRuleSet.h), each replacing the invoice's
    // rule of its kind; nothing: the invoice's rules.
    std::shared_ptr<const ItemGridRuleSet> rules;
};

}  // namespace quorbit
