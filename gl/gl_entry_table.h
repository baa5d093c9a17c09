// The GL entry-point table: 119 functions beyond GL 1.1 (and three WGL
// extension functions), fetched by name once the context is current and
// never changed afterwards. Engine code calls them by their GL names; the
// macros below route each name through its slot of the table.
#pragma once
#include "seam/gl.h"

// The three WGL entries, typed without the Windows headers.
typedef void*(APIENTRY* PfnWglCreateContextAttribsARB)(void* deviceContext, void* shareContext, const int* attributes);
// Fills `formats` with at most `maxFormats` entries and puts the number of matches in
// `formatCount`. A nonzero return can still come with 0 matches, so callers need to look at both.
typedef int(APIENTRY* PfnWglChoosePixelFormatARB)(void* deviceContext, const int* intAttributes,
                                                  const float* floatAttributes, unsigned maxFormats, int* formats,
                                                  unsigned* formatCount);
// Interval 0 swaps without waiting for the vertical blank, 1 waits for one blank per swap.
typedef int(APIENTRY* PfnWglSwapIntervalEXT)(int interval);

// X(index, pointer type, name), in table order.
#define GL_ENTRY_POINTS(X) \
  X(  0, PfnWglCreateContextAttribsARB, wglCreateContextAttribsARB) \
  X(  1, PfnWglChoosePixelFormatARB, wglChoosePixelFormatARB) \
  X(  2, PfnWglSwapIntervalEXT, wglSwapIntervalEXT) \
  X(  3, PFNGLCREATESHADERPROC, glCreateShader) \
  X(  4, PFNGLCREATEPROGRAMPROC, glCreateProgram) \
  X(  5, PFNGLSHADERSOURCEPROC, glShaderSource) \
  X(  6, PFNGLCOMPILESHADERPROC, glCompileShader) \
  X(  7, PFNGLATTACHSHADERPROC, glAttachShader) \
  X(  8, PFNGLLINKPROGRAMPROC, glLinkProgram) \
  X(  9, PFNGLUSEPROGRAMPROC, glUseProgram) \
  X( 10, PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) \
  X( 11, PFNGLGETSHADERIVPROC, glGetShaderiv) \
  X( 12, PFNGLGETPROGRAMIVPROC, glGetProgramiv) \
  X( 13, PFNGLGETPROGRAMBINARYPROC, glGetProgramBinary) \
  X( 14, PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) \
  X( 15, PFNGLPROGRAMPARAMETERIPROC, glProgramParameteri) \
  X( 16, PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform) \
  X( 17, PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) \
  X( 18, PFNGLUNIFORM1IPROC, glUniform1i) \
  X( 19, PFNGLUNIFORM1IVPROC, glUniform1iv) \
  X( 20, PFNGLUNIFORM2IPROC, glUniform2i) \
  X( 21, PFNGLUNIFORM2IVPROC, glUniform2iv) \
  X( 22, PFNGLUNIFORM3IPROC, glUniform3i) \
  X( 23, PFNGLUNIFORM3IVPROC, glUniform3iv) \
  X( 24, PFNGLUNIFORM4IPROC, glUniform4i) \
  X( 25, PFNGLUNIFORM4IVPROC, glUniform4iv) \
  X( 26, PFNGLUNIFORM1UIPROC, glUniform1ui) \
  X( 27, PFNGLUNIFORM1UIVPROC, glUniform1uiv) \
  X( 28, PFNGLUNIFORM2UIPROC, glUniform2ui) \
  X( 29, PFNGLUNIFORM2UIVPROC, glUniform2uiv) \
  X( 30, PFNGLUNIFORM3UIPROC, glUniform3ui) \
  X( 31, PFNGLUNIFORM3UIVPROC, glUniform3uiv) \
  X( 32, PFNGLUNIFORM4UIPROC, glUniform4ui) \
  X( 33, PFNGLUNIFORM4UIVPROC, glUniform4uiv) \
  X( 34, PFNGLUNIFORM1FPROC, glUniform1f) \
  X( 35, PFNGLUNIFORM1FVPROC, glUniform1fv) \
  X( 36, PFNGLUNIFORM2FPROC, glUniform2f) \
  X( 37, PFNGLUNIFORM2FVPROC, glUniform2fv) \
  X( 38, PFNGLUNIFORM3FPROC, glUniform3f) \
  X( 39, PFNGLUNIFORM3FVPROC, glUniform3fv) \
  X( 40, PFNGLUNIFORM4FPROC, glUniform4f) \
  X( 41, PFNGLUNIFORM4FVPROC, glUniform4fv) \
  X( 42, PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv) \
  X( 43, PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) \
  X( 44, PFNGLTEXIMAGE3DPROC, glTexImage3D) \
  X( 45, PFNGLGENBUFFERSPROC, glGenBuffers) \
  X( 46, PFNGLDELETEBUFFERSPROC, glDeleteBuffers) \
  X( 47, PFNGLBUFFERDATAPROC, glBufferData) \
  X( 48, PFNGLBINDBUFFERPROC, glBindBuffer) \
  X( 49, PFNGLBINDBUFFERBASEPROC, glBindBufferBase) \
  X( 50, PFNGLMAPBUFFERPROC, glMapBuffer) \
  X( 51, PFNGLUNMAPBUFFERPROC, glUnmapBuffer) \
  X( 52, PFNGLMAPBUFFERRANGEPROC, glMapBufferRange) \
  X( 53, PFNGLCLEARBUFFERDATAPROC, glClearBufferData) \
  X( 54, PFNGLCLEARBUFFERSUBDATAPROC, glClearBufferSubData) \
  X( 55, PFNGLCOPYBUFFERSUBDATAPROC, glCopyBufferSubData) \
  X( 56, PFNGLCLEARBUFFERFVPROC, glClearBufferfv) \
  X( 57, PFNGLCLEARBUFFERIVPROC, glClearBufferiv) \
  X( 58, PFNGLCLEARBUFFERUIVPROC, glClearBufferuiv) \
  X( 59, PFNGLGENERATEMIPMAPPROC, glGenerateMipmap) \
  X( 60, PFNGLACTIVETEXTUREPROC, glActiveTexture) \
  X( 61, PFNGLTEXBUFFERPROC, glTexBuffer) \
  X( 62, PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) \
  X( 63, PFNGLTEXSTORAGE2DPROC, glTexStorage2D) \
  X( 64, PFNGLTEXSTORAGE3DPROC, glTexStorage3D) \
  X( 65, PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate) \
  X( 66, PFNGLTEXSUBIMAGE3DPROC, glTexSubImage3D) \
  X( 67, PFNGLVERTEXATTRIB2FPROC, glVertexAttrib2f) \
  X( 68, PFNGLCOPYIMAGESUBDATAPROC, glCopyImageSubData) \
  X( 69, PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
  X( 70, PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
  X( 71, PFNGLFRAMEBUFFERTEXTUREPROC, glFramebufferTexture) \
  X( 72, PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D) \
  X( 73, PFNGLFRAMEBUFFERTEXTURE3DPROC, glFramebufferTexture3D) \
  X( 74, PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) \
  X( 75, PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) \
  X( 76, PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer) \
  X( 77, PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) \
  X( 78, PFNGLDRAWBUFFERSPROC, glDrawBuffers) \
  X( 79, PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage) \
  X( 80, PFNGLPOINTPARAMETERFVPROC, glPointParameterfv) \
  X( 81, PFNGLPOINTPARAMETERFPROC, glPointParameterf) \
  X( 82, PFNGLBINDFRAGDATALOCATIONPROC, glBindFragDataLocation) \
  X( 83, PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) \
  X( 84, PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer) \
  X( 85, PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer) \
  X( 86, PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
  X( 87, PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
  X( 88, PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation) \
  X( 89, PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) \
  X( 90, PFNGLDELETEPROGRAMPROC, glDeleteProgram) \
  X( 91, PFNGLDELETESHADERPROC, glDeleteShader) \
  X( 92, PFNGLDRAWELEMENTSINDIRECTPROC, glDrawElementsIndirect) \
  X( 93, PFNGLGENTRANSFORMFEEDBACKSPROC, glGenTransformFeedbacks) \
  X( 94, PFNGLDELETETRANSFORMFEEDBACKSPROC, glDeleteTransformFeedbacks) \
  X( 95, PFNGLBINDTRANSFORMFEEDBACKPROC, glBindTransformFeedback) \
  X( 96, PFNGLISTRANSFORMFEEDBACKPROC, glIsTransformFeedback) \
  X( 97, PFNGLBEGINTRANSFORMFEEDBACKPROC, glBeginTransformFeedback) \
  X( 98, PFNGLENDTRANSFORMFEEDBACKPROC, glEndTransformFeedback) \
  X( 99, PFNGLPAUSETRANSFORMFEEDBACKPROC, glPauseTransformFeedback) \
  X(100, PFNGLRESUMETRANSFORMFEEDBACKPROC, glResumeTransformFeedback) \
  X(101, PFNGLTRANSFORMFEEDBACKVARYINGSPROC, glTransformFeedbackVaryings) \
  X(102, PFNGLPATCHPARAMETERIPROC, glPatchParameteri) \
  X(103, PFNGLGENQUERIESPROC, glGenQueries) \
  X(104, PFNGLDELETEQUERIESPROC, glDeleteQueries) \
  X(105, PFNGLBEGINQUERYPROC, glBeginQuery) \
  X(106, PFNGLENDQUERYPROC, glEndQuery) \
  X(107, PFNGLQUERYCOUNTERPROC, glQueryCounter) \
  X(108, PFNGLGETQUERYOBJECTIVPROC, glGetQueryObjectiv) \
  X(109, PFNGLGETQUERYOBJECTUIVPROC, glGetQueryObjectuiv) \
  X(110, PFNGLGETQUERYOBJECTUI64VPROC, glGetQueryObjectui64v) \
  X(111, PFNGLBINDIMAGETEXTUREPROC, glBindImageTexture) \
  X(112, PFNGLDISPATCHCOMPUTEPROC, glDispatchCompute) \
  X(113, PFNGLDISPATCHCOMPUTEINDIRECTPROC, glDispatchComputeIndirect) \
  X(114, PFNGLMEMORYBARRIERPROC, glMemoryBarrier) \
  X(115, PFNGLVALIDATEPROGRAMPROC, glValidateProgram) \
  X(116, PFNGLDEBUGMESSAGECONTROLARBPROC, glDebugMessageControlARB) \
  X(117, PFNGLDEBUGMESSAGECALLBACKARBPROC, glDebugMessageCallbackARB) \
  X(118, PFNGLDEBUGMESSAGEINSERTARBPROC, glDebugMessageInsertARB)

// Has to equal the number of X rows: indices 0 to 118 make 119. A new entry needs a row at the end
// of the list, this count raised and a call macro with the same index.
constexpr int GL_ENTRY_COUNT = 119;
// Sized like glEntryPoints, one name per slot.
extern const char* const glEntryNames[GL_ENTRY_COUNT];
// Kept as void* so that functions of different signatures fit in one array. The macros below cast
// each slot back, and a cast to the wrong type compiles without complaint but makes the call
// undefined, so index and type must match the X row.
extern void* glEntryPoints[GL_ENTRY_COUNT];

// Looks a name up; null when the driver lacks it.
typedef void* (*GlProcLookup)(const char* name);

// Fills every slot in table order. The first name the lookup cannot find
// ends the process with a message naming it; later names are not asked for.
void fetchGlEntryPoints(GlProcLookup lookup);


// Calls by GL name go through the table.
#define wglCreateContextAttribsARB (reinterpret_cast<PfnWglCreateContextAttribsARB>(glEntryPoints[0]))
// The driver hands out the WGL entries only while some context is current, so choosing a format
// this way takes a first, throwaway context.
#define wglChoosePixelFormatARB (reinterpret_cast<PfnWglChoosePixelFormatARB>(glEntryPoints[1]))
// Acts on the window of the current context, so that context has to be current at the call.
#define wglSwapIntervalEXT (reinterpret_cast<PfnWglSwapIntervalEXT>(glEntryPoints[2]))
// A call such as glCreateShader(type) turns into a cast of slot 3 followed by the arguments. The
// slot numbers are literals, so a row put into the middle of the X list would mean renumbering
// each macro after it. Headers that declare these names as prototypes must come before this one,
// or the macros would rewrite the declarations.
#define glCreateShader (reinterpret_cast<PFNGLCREATESHADERPROC>(glEntryPoints[3]))
#define glCreateProgram (reinterpret_cast<PFNGLCREATEPROGRAMPROC>(glEntryPoints[4]))
// GL copies the text, so the caller's string may go away after the call. A null length array, as
// compileGlStage passes, means the strings end with a zero byte.
#define glShaderSource (reinterpret_cast<PFNGLSHADERSOURCEPROC>(glEntryPoints[5]))
// Returns nothing: success has to be asked for with glGetShaderiv and GL_COMPILE_STATUS.
#define glCompileShader (reinterpret_cast<PFNGLCOMPILESHADERPROC>(glEntryPoints[6]))
#define glAttachShader (reinterpret_cast<PFNGLATTACHSHADERPROC>(glEntryPoints[7]))
// Linking again sets the program's uniforms back to their initial values and may move their
// locations, so both have to be renewed after it.
#define glLinkProgram (reinterpret_cast<PFNGLLINKPROGRAMPROC>(glEntryPoints[8]))
// Also picks the program that the glUniform calls below write to, since they take no program
// argument.
#define glUseProgram (reinterpret_cast<PFNGLUSEPROGRAMPROC>(glEntryPoints[9]))
#define glGetShaderInfoLog (reinterpret_cast<PFNGLGETSHADERINFOLOGPROC>(glEntryPoints[10]))
#define glGetShaderiv (reinterpret_cast<PFNGLGETSHADERIVPROC>(glEntryPoints[11]))
#define glGetProgramiv (reinterpret_cast<PFNGLGETPROGRAMIVPROC>(glEntryPoints[12]))
// Needs a buffer of GL_PROGRAM_BINARY_LENGTH bytes, asked for through glGetProgramiv. The table
// has no glProgramBinary, so it can read a binary out but not load one back.
#define glGetProgramBinary (reinterpret_cast<PFNGLGETPROGRAMBINARYPROC>(glEntryPoints[13]))
#define glGetProgramInfoLog (reinterpret_cast<PFNGLGETPROGRAMINFOLOGPROC>(glEntryPoints[14]))
// Settings made here, such as the retrievable-binary hint, count from the next link on, so they
// belong before glLinkProgram.
#define glProgramParameteri (reinterpret_cast<PFNGLPROGRAMPARAMETERIPROC>(glEntryPoints[15]))
// Takes an index from 0 to GL_ACTIVE_UNIFORMS - 1, which is not a location; the location comes
// from the returned name through glGetUniformLocation.
#define glGetActiveUniform (reinterpret_cast<PFNGLGETACTIVEUNIFORMPROC>(glEntryPoints[16]))
// Gives -1 for a name the linker dropped as unused. The glUniform calls ignore location -1 without
// an error, so a misspelt name goes unnoticed too.
#define glGetUniformLocation (reinterpret_cast<PFNGLGETUNIFORMLOCATIONPROC>(glEntryPoints[17]))
// Slots 18 to 41 follow a pattern: int from 18, unsigned from 26, float from 34, two slots per
// component count with the array form second. glUniform3fv is 34 + 2 * 2 + 1 = 39. Sampler
// uniforms are set with this int form.
#define glUniform1i (reinterpret_cast<PFNGLUNIFORM1IPROC>(glEntryPoints[18]))
// In the array forms the count is in uniform elements, not numbers: glUniform2iv with a count of 3
// reads 6 ints.
#define glUniform1iv (reinterpret_cast<PFNGLUNIFORM1IVPROC>(glEntryPoints[19]))
#define glUniform2i (reinterpret_cast<PFNGLUNIFORM2IPROC>(glEntryPoints[20]))
#define glUniform2iv (reinterpret_cast<PFNGLUNIFORM2IVPROC>(glEntryPoints[21]))
#define glUniform3i (reinterpret_cast<PFNGLUNIFORM3IPROC>(glEntryPoints[22]))
#define glUniform3iv (reinterpret_cast<PFNGLUNIFORM3IVPROC>(glEntryPoints[23]))
#define glUniform4i (reinterpret_cast<PFNGLUNIFORM4IPROC>(glEntryPoints[24]))
#define glUniform4iv (reinterpret_cast<PFNGLUNIFORM4IVPROC>(glEntryPoints[25]))
// An unsigned uniform needs this family; setting it through the int forms is a GL error and leaves
// its value as it was.
#define glUniform1ui (reinterpret_cast<PFNGLUNIFORM1UIPROC>(glEntryPoints[26]))
#define glUniform1uiv (reinterpret_cast<PFNGLUNIFORM1UIVPROC>(glEntryPoints[27]))
#define glUniform2ui (reinterpret_cast<PFNGLUNIFORM2UIPROC>(glEntryPoints[28]))
#define glUniform2uiv (reinterpret_cast<PFNGLUNIFORM2UIVPROC>(glEntryPoints[29]))
#define glUniform3ui (reinterpret_cast<PFNGLUNIFORM3UIPROC>(glEntryPoints[30]))
#define glUniform3uiv (reinterpret_cast<PFNGLUNIFORM3UIVPROC>(glEntryPoints[31]))
#define glUniform4ui (reinterpret_cast<PFNGLUNIFORM4UIPROC>(glEntryPoints[32]))
#define glUniform4uiv (reinterpret_cast<PFNGLUNIFORM4UIVPROC>(glEntryPoints[33]))
// For float uniforms. An integer literal passed here is converted by the compiler, but a call to
// glUniform1i on a float uniform is an error.
#define glUniform1f (reinterpret_cast<PFNGLUNIFORM1FPROC>(glEntryPoints[34]))
#define glUniform1fv (reinterpret_cast<PFNGLUNIFORM1FVPROC>(glEntryPoints[35]))
#define glUniform2f (reinterpret_cast<PFNGLUNIFORM2FPROC>(glEntryPoints[36]))
#define glUniform2fv (reinterpret_cast<PFNGLUNIFORM2FVPROC>(glEntryPoints[37]))
#define glUniform3f (reinterpret_cast<PFNGLUNIFORM3FPROC>(glEntryPoints[38]))
#define glUniform3fv (reinterpret_cast<PFNGLUNIFORM3FVPROC>(glEntryPoints[39]))
#define glUniform4f (reinterpret_cast<PFNGLUNIFORM4FPROC>(glEntryPoints[40]))
#define glUniform4fv (reinterpret_cast<PFNGLUNIFORM4FVPROC>(glEntryPoints[41]))
// Reads 9 floats per matrix, column by column unless the transpose flag is set.
#define glUniformMatrix3fv (reinterpret_cast<PFNGLUNIFORMMATRIX3FVPROC>(glEntryPoints[42]))
// Reads 16 floats per matrix, so a count of 2 takes 32.
#define glUniformMatrix4fv (reinterpret_cast<PFNGLUNIFORMMATRIX4FVPROC>(glEntryPoints[43]))
// Serves array textures as well as volumes; depth is then the number of layers, and a cube map
// array has six per cube.
#define glTexImage3D (reinterpret_cast<PFNGLTEXIMAGE3DPROC>(glEntryPoints[44]))
#define glGenBuffers (reinterpret_cast<PFNGLGENBUFFERSPROC>(glEntryPoints[45]))
#define glDeleteBuffers (reinterpret_cast<PFNGLDELETEBUFFERSPROC>(glEntryPoints[46]))
// Gives the buffer new storage and drops the old contents, even when the size stays the same.
#define glBufferData (reinterpret_cast<PFNGLBUFFERDATAPROC>(glEntryPoints[47]))
#define glBindBuffer (reinterpret_cast<PFNGLBINDBUFFERPROC>(glEntryPoints[48]))
// Sets the general binding of the target along with the numbered one, so a buffer bound there
// before is replaced.
#define glBindBufferBase (reinterpret_cast<PFNGLBINDBUFFERBASEPROC>(glEntryPoints[49]))
// Returns null on failure, and the pointer is good only until glUnmapBuffer.
#define glMapBuffer (reinterpret_cast<PFNGLMAPBUFFERPROC>(glEntryPoints[50]))
// GL_FALSE means the contents were lost while mapped and have to be written again.
#define glUnmapBuffer (reinterpret_cast<PFNGLUNMAPBUFFERPROC>(glEntryPoints[51]))
#define glMapBufferRange (reinterpret_cast<PFNGLMAPBUFFERRANGEPROC>(glEntryPoints[52]))
// Fills a buffer object with one repeated value. It shares only its name with glClearBufferfv
// below, which clears an attachment of the framebuffer.
#define glClearBufferData (reinterpret_cast<PFNGLCLEARBUFFERDATAPROC>(glEntryPoints[53]))
#define glClearBufferSubData (reinterpret_cast<PFNGLCLEARBUFFERSUBDATAPROC>(glEntryPoints[54]))
#define glCopyBufferSubData (reinterpret_cast<PFNGLCOPYBUFFERSUBDATAPROC>(glEntryPoints[55]))
// Clears one attachment and ignores the glClearColor value. The suffix has to suit the attachment:
// fv for float colours and depth, iv for signed integers and stencil, uiv for unsigned integers.
#define glClearBufferfv (reinterpret_cast<PFNGLCLEARBUFFERFVPROC>(glEntryPoints[56]))
#define glClearBufferiv (reinterpret_cast<PFNGLCLEARBUFFERIVPROC>(glEntryPoints[57]))
#define glClearBufferuiv (reinterpret_cast<PFNGLCLEARBUFFERUIVPROC>(glEntryPoints[58]))
// Builds the smaller levels from the base level as it is now, so it has to run again after that
// level changes.
#define glGenerateMipmap (reinterpret_cast<PFNGLGENERATEMIPMAPPROC>(glEntryPoints[59]))
// Takes GL_TEXTURE0 + unit, while the sampler uniform takes the bare unit: GL_TEXTURE0 + 3 goes
// with glUniform1i(location, 3).
#define glActiveTexture (reinterpret_cast<PFNGLACTIVETEXTUREPROC>(glEntryPoints[60]))
#define glTexBuffer (reinterpret_cast<PFNGLTEXBUFFERPROC>(glEntryPoints[61]))
#define glDeleteFramebuffers (reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(glEntryPoints[62]))
// Fixes size, format and level count for good; a later glTexImage2D on the texture fails. A full
// chain for 1280x720 has 11 levels, from 1280 wide down to 1.
#define glTexStorage2D (reinterpret_cast<PFNGLTEXSTORAGE2DPROC>(glEntryPoints[63]))
#define glTexStorage3D (reinterpret_cast<PFNGLTEXSTORAGE3DPROC>(glEntryPoints[64]))
#define glBlendEquationSeparate (reinterpret_cast<PFNGLBLENDEQUATIONSEPARATEPROC>(glEntryPoints[65]))
#define glTexSubImage3D (reinterpret_cast<PFNGLTEXSUBIMAGE3DPROC>(glEntryPoints[66]))
// Sets the value a shader input gets while its array is disabled, the same for every vertex.
#define glVertexAttrib2f (reinterpret_cast<PFNGLVERTEXATTRIB2FPROC>(glEntryPoints[67]))
#define glCopyImageSubData (reinterpret_cast<PFNGLCOPYIMAGESUBDATAPROC>(glEntryPoints[68]))
// Worth asking after the attachments change, since draws into an incomplete framebuffer are
// refused with an error.
#define glCheckFramebufferStatus (reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(glEntryPoints[69]))
#define glFramebufferRenderbuffer (reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(glEntryPoints[70]))
// Attaches a whole level with all its layers or faces, so a geometry shader can choose the layer;
// glFramebufferTexture2D attaches a single image or face.
#define glFramebufferTexture (reinterpret_cast<PFNGLFRAMEBUFFERTEXTUREPROC>(glEntryPoints[71]))
#define glFramebufferTexture2D (reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(glEntryPoints[72]))
#define glFramebufferTexture3D (reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE3DPROC>(glEntryPoints[73]))
// GL_FRAMEBUFFER sets the read and the draw binding together. readScreen names only the read one,
// so the draw target stays.
#define glBindFramebuffer (reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(glEntryPoints[74]))
#define glGenFramebuffers (reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(glEntryPoints[75]))
#define glBindRenderbuffer (reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(glEntryPoints[76]))
#define glGenRenderbuffers (reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(glEntryPoints[77]))
// The list is stored in the bound framebuffer object, so each object keeps its own.
#define glDrawBuffers (reinterpret_cast<PFNGLDRAWBUFFERSPROC>(glEntryPoints[78]))
#define glRenderbufferStorage (reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(glEntryPoints[79]))
#define glPointParameterfv (reinterpret_cast<PFNGLPOINTPARAMETERFVPROC>(glEntryPoints[80]))
#define glPointParameterf (reinterpret_cast<PFNGLPOINTPARAMETERFPROC>(glEntryPoints[81]))
// Takes effect at the next link only, as does glTransformFeedbackVaryings.
#define glBindFragDataLocation (reinterpret_cast<PFNGLBINDFRAGDATALOCATIONPROC>(glEntryPoints[82]))
// The vertex array keeps the attribute setup and the element buffer binding, but not the
// GL_ARRAY_BUFFER binding.
#define glBindVertexArray (reinterpret_cast<PFNGLBINDVERTEXARRAYPROC>(glEntryPoints[83]))
// Remembers the buffer bound to GL_ARRAY_BUFFER at the time of the call, so that buffer has to be
// bound first.
#define glVertexAttribPointer (reinterpret_cast<PFNGLVERTEXATTRIBPOINTERPROC>(glEntryPoints[84]))
// For integer shader inputs: the values arrive as integers, where glVertexAttribPointer would turn
// them into floats.
#define glVertexAttribIPointer (reinterpret_cast<PFNGLVERTEXATTRIBIPOINTERPROC>(glEntryPoints[85]))
#define glEnableVertexAttribArray (reinterpret_cast<PFNGLENABLEVERTEXATTRIBARRAYPROC>(glEntryPoints[86]))
#define glDisableVertexAttribArray (reinterpret_cast<PFNGLDISABLEVERTEXATTRIBARRAYPROC>(glEntryPoints[87]))
#define glGetAttribLocation (reinterpret_cast<PFNGLGETATTRIBLOCATIONPROC>(glEntryPoints[88]))
#define glGenVertexArrays (reinterpret_cast<PFNGLGENVERTEXARRAYSPROC>(glEntryPoints[89]))
// A program in use is only marked, and goes away once it is no longer current.
#define glDeleteProgram (reinterpret_cast<PFNGLDELETEPROGRAMPROC>(glEntryPoints[90]))
// A shader still attached to a program lives on until it is detached or the program goes, so it
// may be deleted right after linking.
#define glDeleteShader (reinterpret_cast<PFNGLDELETESHADERPROC>(glEntryPoints[91]))
// The last argument is a byte offset into the GL_DRAW_INDIRECT_BUFFER, where five 32-bit values
// (20 bytes) describe the draw.
#define glDrawElementsIndirect (reinterpret_cast<PFNGLDRAWELEMENTSINDIRECTPROC>(glEntryPoints[92]))
#define glGenTransformFeedbacks (reinterpret_cast<PFNGLGENTRANSFORMFEEDBACKSPROC>(glEntryPoints[93]))
#define glDeleteTransformFeedbacks (reinterpret_cast<PFNGLDELETETRANSFORMFEEDBACKSPROC>(glEntryPoints[94]))
#define glBindTransformFeedback (reinterpret_cast<PFNGLBINDTRANSFORMFEEDBACKPROC>(glEntryPoints[95]))
#define glIsTransformFeedback (reinterpret_cast<PFNGLISTRANSFORMFEEDBACKPROC>(glEntryPoints[96]))
#define glBeginTransformFeedback (reinterpret_cast<PFNGLBEGINTRANSFORMFEEDBACKPROC>(glEntryPoints[97]))
#define glEndTransformFeedback (reinterpret_cast<PFNGLENDTRANSFORMFEEDBACKPROC>(glEntryPoints[98]))
// While paused, another program may be used and draws are not recorded; the program has to be back
// before resuming.
#define glPauseTransformFeedback (reinterpret_cast<PFNGLPAUSETRANSFORMFEEDBACKPROC>(glEntryPoints[99]))
#define glResumeTransformFeedback (reinterpret_cast<PFNGLRESUMETRANSFORMFEEDBACKPROC>(glEntryPoints[100]))
#define glTransformFeedbackVaryings (reinterpret_cast<PFNGLTRANSFORMFEEDBACKVARYINGSPROC>(glEntryPoints[101]))
#define glPatchParameteri (reinterpret_cast<PFNGLPATCHPARAMETERIPROC>(glEntryPoints[102]))
#define glGenQueries (reinterpret_cast<PFNGLGENQUERIESPROC>(glEntryPoints[103]))
#define glDeleteQueries (reinterpret_cast<PFNGLDELETEQUERIESPROC>(glEntryPoints[104]))
// Only one query per target may be active at a time, so timings of the same target cannot nest.
#define glBeginQuery (reinterpret_cast<PFNGLBEGINQUERYPROC>(glEntryPoints[105]))
#define glEndQuery (reinterpret_cast<PFNGLENDQUERYPROC>(glEntryPoints[106]))
// Records a single timestamp without a begin and end pair, so two of them can bracket passes that
// overlap others.
#define glQueryCounter (reinterpret_cast<PFNGLQUERYCOUNTERPROC>(glEntryPoints[107]))
// Asking for GL_QUERY_RESULT waits for the GPU; GL_QUERY_RESULT_AVAILABLE tells beforehand whether
// it would.
#define glGetQueryObjectiv (reinterpret_cast<PFNGLGETQUERYOBJECTIVPROC>(glEntryPoints[108]))
#define glGetQueryObjectuiv (reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(glEntryPoints[109]))
// Times are in nanoseconds, and 32 bits overflow after about 4.3 seconds, so timestamps need this
// form.
#define glGetQueryObjectui64v (reinterpret_cast<PFNGLGETQUERYOBJECTUI64VPROC>(glEntryPoints[110]))
// Image units are numbered apart from texture units, so image unit 0 and GL_TEXTURE0 do not
// disturb each other.
#define glBindImageTexture (reinterpret_cast<PFNGLBINDIMAGETEXTUREPROC>(glEntryPoints[111]))
// Counts work groups, not pixels: with a local size of 8x8, a 1280x720 picture takes 160x90
// groups. Sizes that do not divide evenly have to be rounded up.
#define glDispatchCompute (reinterpret_cast<PFNGLDISPATCHCOMPUTEPROC>(glEntryPoints[112]))
#define glDispatchComputeIndirect (reinterpret_cast<PFNGLDISPATCHCOMPUTEINDIRECTPROC>(glEntryPoints[113]))
// The bits name how the data will be read next, not how the shader wrote it: vertices written by a
// compute shader need the vertex attribute bit.
#define glMemoryBarrier (reinterpret_cast<PFNGLMEMORYBARRIERPROC>(glEntryPoints[114]))
// Judges the program against the GL state of the moment, so it belongs right before a draw.
#define glValidateProgram (reinterpret_cast<PFNGLVALIDATEPROGRAMPROC>(glEntryPoints[115]))
#define glDebugMessageControlARB (reinterpret_cast<PFNGLDEBUGMESSAGECONTROLARBPROC>(glEntryPoints[116]))
// GL keeps the function and the user pointer, so both must outlive the registration.
// gl_fixture.cpp registers onDebugMessage through this slot.
#define glDebugMessageCallbackARB (reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKARBPROC>(glEntryPoints[117]))
// The last slot, 118, one below GL_ENTRY_COUNT.
#define glDebugMessageInsertARB (reinterpret_cast<PFNGLDEBUGMESSAGEINSERTARBPROC>(glEntryPoints[118]))
