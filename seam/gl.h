// The OpenGL headers, included the same way on every platform. Engine code
// includes this (never <GL/gl.h> directly) and then app/gl_entry_table.h,
// which routes every GL function beyond 1.1 through the entry table.
#pragma once
#if defined(_WIN32)
// The Windows GL and GLU headers need these three from <windows.h>; defining them here
// keeps the engine free of the Windows headers.
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
