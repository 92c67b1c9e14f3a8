#pragma once

// The e-CF document model: the four document trees and their creators NewECF31,
// NewECF32, NewECF34 and NewRFCE (also reachable as quorbit::ecf_model::NewECF31 ...).

#include "ecf_model/ecf31/ECF31.h"
#include "ecf_model/ecf32/ECF32.h"
#include "ecf_model/ecf34/ECF34.h"
#include "ecf_model/rfce/RFCE.h"
