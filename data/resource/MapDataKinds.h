#pragma once
// The five map-data kinds by extension: "epb", "mgb", "veb", "vglb", "emcb".
#include "data/resource/ResourceFactory.h"

// The factory of the map-data kind with this extension; empty for any other extension.
ResourceFactory MapDataKindFactory(const char* extension);
