// The change sets TAbate.ApplyChanges takes from the chamber and weighing
// terminals, each with the statement it is written through.
#pragma once

#include <vector>

#include "frame/delta_application.h"

namespace services::abate {

// "tPlanoCamara", "tEntradaCamara", "tSaidaCamara" (abate_camaras.cpp).
std::vector<frame::DeltaEntry> chamber_entries();
// "tQuebraPesoAbate", "tQuebraPesoEtiqueta", "tQuebraFrioAbate" (abate_quebra.cpp).
std::vector<frame::DeltaEntry> weighing_entries();

}  // namespace services::abate
