#include "render/graph.h"
#include "mesh/mesh.h"
