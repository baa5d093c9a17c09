// An engine source, so that the tree is checked at all.
#pragma once
