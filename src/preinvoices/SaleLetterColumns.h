#pragma once

namespace quorbit {

// The line columns of the built-in letter pages of quotations and pre-invoices, in
// millimetres from the left margin: both documents print their lines alike.
struct SaleLetterColumns {
    struct Column {
        double x;
        double w;
    };
    Column article{0, 22};
    Column description{24, 86};
    Column quantity{112, 20};
    Column price{134, 22};
    Column itbis{158, 20};
    Column amount{180, 23.2};
};

}  // namespace quorbit
