// Counts the GL 1.1 calls that texture (re)allocation goes through. The test
// executable defines these GL functions itself, so the engine's direct calls
// land here first and are forwarded to the driver's.
#pragma once

extern int glTextureCallCount;  // glBindTexture, glTexImage2D, glTexParameteri
