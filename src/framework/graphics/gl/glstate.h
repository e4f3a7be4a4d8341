#pragma once

#include <cstdint>

// What the current GL context has bound: the program in use, the frame
// buffer drawn into and the texture of unit 0. The graphics context owns the
// one instance; every class that binds asks it, so that a bind of what is
// already bound costs no GL call and a deleted name is never believed bound.
//
// Main thread only, like every GL call.
class GlState
{
public:
    // A context taken over: no program in use and no texture known to be
    // bound; the frame buffer it draws into is the one every outermost
    // frame-buffer release gives back.
    void adoptContext(uint32_t boundFrameBuffer);

    uint32_t getProgramInUse() const { return m_programInUse; }
    // 0 leaves GL without a program in use.
    void useProgram(uint32_t program)
    {
        if (program != m_programInUse)
            switchProgram(program);
    }
    // GL keeps a deleted program in use until another replaces it, but its
    // name may be handed out again.
    void forgetProgram(uint32_t program);

    uint32_t getBoundFrameBuffer() const { return m_boundFrameBuffer; }
    // Binds a frame buffer and answers the one bound before it.
    uint32_t bindFrameBuffer(uint32_t name);

    // The texture of unit 0; 0 when none is known to be bound.
    uint32_t getBoundTexture() const { return m_boundTexture; }
    void bindTexture(uint32_t name)
    {
        if (name != m_boundTexture)
            switchTexture(name);
    }
    // Stops believing any texture is bound, so the next bind calls GL.
    void forgetBoundTexture() { m_boundTexture = 0; }
    // GL unbinds a deleted texture and may hand its name out again.
    void forgetTexture(uint32_t name);

private:
    // The GL calls, out of line: a bind of what is bound costs a compare.
    void switchProgram(uint32_t program);
    void switchTexture(uint32_t name);

    uint32_t m_programInUse = 0;
    uint32_t m_boundFrameBuffer = 0;
    uint32_t m_boundTexture = 0;
};
