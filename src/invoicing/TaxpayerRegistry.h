#pragma once

// The taxpayer registry lives with the session, which the company setup also uses.
#include "session/TaxpayerRegistry.h"
