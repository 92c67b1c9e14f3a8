#pragma once

#include <QString>

namespace quorbit {

class DataSet;

// The data sets of the fiscal receipt setup windows: what they list and what a new
// row starts with.

// The receipt classes of the company, by code. A new class starts active with the
// sequence "00000000".
void SetUpDocumentClasses(DataSet& classes, const QString& company);

// The sequences per location of one class of the company, by location; read again
// for another class with ShowClassLocations. A new row takes the company, the class
// that `classes` stands on at that moment and a final sequence of 0.
void SetUpClassLocations(DataSet& locations, const DataSet& classes, const QString& company);
// Reopens the location rows for that class (the page of the locations came into view).
void ShowClassLocations(DataSet& locations, const QString& company, const QString& documentClass);

// The electronic receipt types of the company (codes holding an "e" of either case),
// by code. A new type is active, needs no buyer's RNC and has the sequence "00000000".
void SetUpFiscalReceiptTypes(DataSet& types, const QString& company);

}  // namespace quorbit
