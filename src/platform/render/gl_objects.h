// OpenGL objects owned once: buffers, vertex arrays, textures, renderbuffers, framebuffers and
// programs, deleted when their owner goes.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <utility>

namespace df {

// A GL name with its delete function; movable, not copyable. Needs the context it was made in.
template <void (*Delete)(GLuint)>
class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint name) : m_name(name) {}
    GlName(GlName&& other) noexcept : m_name(std::exchange(other.m_name, 0)) {}
    GlName& operator=(GlName&& other) noexcept {
        if (this != &other) {
            reset();
            m_name = std::exchange(other.m_name, 0);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    ~GlName() { reset(); }

    GLuint get() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    void reset() {
        if (m_name) Delete(m_name);
        m_name = 0;
    }

private:
    GLuint m_name = 0;
};

namespace detail {
void deleteBuffer(GLuint name);
void deleteVertexArray(GLuint name);
void deleteTexture(GLuint name);
void deleteRenderbuffer(GLuint name);
void deleteFramebuffer(GLuint name);
void deleteProgram(GLuint name);
} // namespace detail

using GlBuffer = GlName<detail::deleteBuffer>;
using GlVertexArray = GlName<detail::deleteVertexArray>;
using GlTexture = GlName<detail::deleteTexture>;
using GlRenderbuffer = GlName<detail::deleteRenderbuffer>;
using GlFramebuffer = GlName<detail::deleteFramebuffer>;
using GlProgram = GlName<detail::deleteProgram>;

GlBuffer makeBuffer();
GlVertexArray makeVertexArray();
GlTexture makeTexture();
GlRenderbuffer makeRenderbuffer();
GlFramebuffer makeFramebuffer();

// Compiles and links a vertex and a fragment shader; empty with the compiler's log in `error`.
GlProgram linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

} // namespace df
