// Contents of the built-in load tables.
#include "app/load_tables.h"

const EnvironmentMapEntry environmentMapTable[] = {
    {50.0f, {-1.03904f, 1.76084f, -2.58073f}},
};
// Kept by hand: a row added above is neither captured nor counted until this is raised.
const int32_t environmentMapTableCount = 1;

const TextItem textItemTable[] = {
    {{"", "", "", "", "", "", "", "", "", "", "", ""}, false},
};
const int32_t textItemTableCount = 0;
