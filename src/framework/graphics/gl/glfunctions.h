/*
 * Builds a table of GL entry points from a single list. Each line of the list pairs the name
 * callers use with the driver function behind it, and GlFunctions expands the list into one
 * pointer member per line, already set to that function. Code such as the frame buffer's then
 * calls through the shared g_gl as if the members were functions. The table adds no checks of its
 * own: as with direct GL calls, a context must be current on the calling thread.
 */
#pragma once

// Every OpenGL ES call of the graphics code goes through g_gl, a table of
// pointers to the driver's functions. Nothing in the program changes the
// table, so a call costs one indirect jump; tests swap entries for wrappers
// that record the calls and forward them, to see which GL state was sent.
//
// Right:  g_gl.blendEquation(GL_FUNC_ADD);
// Wrong:  glBlendEquation(GL_FUNC_ADD);  (invisible to the call recorder)
//
// Only OpenGL ES 2.0 core functions belong here.

#include <GLES2/gl2.h>

// X(member name, driver function), in alphabetical order. A new call is one
// more line; the table and the tests' recorder both follow this list.
#define ZB_GL_FUNCTIONS(X)                                                                                                                 \
    X(activeTexture, glActiveTexture)                                                                                                      \
    X(attachShader, glAttachShader)                                                                                                        \
    X(bindAttribLocation, glBindAttribLocation)                                                                                            \
    X(bindFramebuffer, glBindFramebuffer)                                                                                                  \
    X(bindTexture, glBindTexture)                                                                                                          \
    X(blendEquation, glBlendEquation)                                                                                                      \
    X(blendFunc, glBlendFunc)                                                                                                              \
    X(blendFuncSeparate, glBlendFuncSeparate)                                                                                              \
    X(checkFramebufferStatus, glCheckFramebufferStatus)                                                                                    \
    X(clear, glClear)                                                                                                                      \
    X(clearColor, glClearColor)                                                                                                            \
    X(colorMask, glColorMask)                                                                                                              \
    X(compileShader, glCompileShader)                                                                                                      \
    X(createProgram, glCreateProgram)                                                                                                      \
    X(createShader, glCreateShader)                                                                                                        \
    X(deleteFramebuffers, glDeleteFramebuffers)                                                                                            \
    X(deleteProgram, glDeleteProgram)                                                                                                      \
    X(deleteShader, glDeleteShader)                                                                                                        \
    X(deleteTextures, glDeleteTextures)                                                                                                    \
    X(disable, glDisable)                                                                                                                  \
    X(disableVertexAttribArray, glDisableVertexAttribArray)                                                                                \
    X(drawArrays, glDrawArrays)                                                                                                            \
    X(enable, glEnable)                                                                                                                    \
    X(enableVertexAttribArray, glEnableVertexAttribArray)                                                                                  \
    X(framebufferTexture2D, glFramebufferTexture2D)                                                                                        \
    X(generateMipmap, glGenerateMipmap)                                                                                                    \
    X(genFramebuffers, glGenFramebuffers)                                                                                                  \
    X(genTextures, glGenTextures)                                                                                                          \
    X(getIntegerv, glGetIntegerv)                                                                                                          \
    X(getProgramInfoLog, glGetProgramInfoLog)                                                                                              \
    X(getProgramiv, glGetProgramiv)                                                                                                        \
    X(getShaderInfoLog, glGetShaderInfoLog)                                                                                                \
    X(getShaderiv, glGetShaderiv)                                                                                                          \
    X(getString, glGetString)                                                                                                              \
    X(getUniformLocation, glGetUniformLocation)                                                                                            \
    X(lineWidth, glLineWidth)                                                                                                              \
    X(linkProgram, glLinkProgram)                                                                                                          \
    X(pixelStorei, glPixelStorei)                                                                                                          \
    X(readPixels, glReadPixels)                                                                                                            \
    X(scissor, glScissor)                                                                                                                  \
    X(shaderSource, glShaderSource)                                                                                                        \
    X(texImage2D, glTexImage2D)                                                                                                            \
    X(texParameteri, glTexParameteri)                                                                                                      \
    X(uniform1f, glUniform1f)                                                                                                              \
    X(uniform1i, glUniform1i)                                                                                                              \
    X(uniform2f, glUniform2f)                                                                                                              \
    X(uniform4f, glUniform4f)                                                                                                              \
    X(uniformMatrix3fv, glUniformMatrix3fv)                                                                                                \
    X(useProgram, glUseProgram)                                                                                                            \
    X(vertexAttribPointer, glVertexAttribPointer)                                                                                          \
    X(viewport, glViewport)

// A default-constructed table is complete, with no loading step, because each member starts out
// pointing at its driver function. The program therefore has to be linked with a library that
// exports the listed functions, and a name that gl2.h does not declare fails to compile here.
// Since the members are plain pointers, copying the struct saves the whole table, and assigning
// the copy back restores every entry that was swapped in the meantime.
struct GlFunctions
{
// Turns X(clear, glClear) into decltype(&::glClear) clear = &::glClear; so the type and the
// starting value come from the same declaration and cannot disagree. Taking the type from the
// header also keeps the exact parameters, return value and calling convention: a replacement
// function with another signature is rejected by the compiler instead of failing at the call. The
// semicolon belongs to this macro because the list puts no separator between its lines.
#define ZB_GL_MEMBER(name, function) decltype(&::function) name = &::function;
    // Passing the macro's name as X makes the list apply it to each line, from activeTexture to
    // viewport. The helper is undefined right after, so it does not leak into the files that
    // include this header, while the list itself stays defined for other code to expand with an X
    // of its own. Members are laid out in list order, so inserting a line shifts the later ones,
    // and files that use the struct must be compiled against the same list.
    ZB_GL_FUNCTIONS(ZB_GL_MEMBER)
#undef ZB_GL_MEMBER
};

// Only declared here; exactly one source file may define it. All files that include the header
// thus share one object, and an entry swapped in one place takes effect for calls made anywhere
// else. It is not const, because swapping needs to write to it, and the pointers are neither
// atomic nor locked, so an entry may change only while no other thread is calling through the
// table. A replacement must be a valid function: calling through a null entry is undefined.
extern GlFunctions g_gl;
