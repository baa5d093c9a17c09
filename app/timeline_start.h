// Start-up of the timeline: the scene kinds are registered from here, above
// the scenes, then the project is loaded.
#pragma once

// Registers the two scene factories (0 GeometryScene, 1 EndScene), loads
// the embedded project and runs every scene's precalc, one loading step each.
void initTimeline();
