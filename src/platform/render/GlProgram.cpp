/*
 * Compiles a vertex and a fragment shader behind a shared prefix and links them into a program
 * that the object owns. Build replaces the held program only once the new one has linked, so a
 * failed build leaves the old one usable. All of it needs a current GL context, as does destroying
 * an object that holds a program.
 */
#include "platform/render/GlProgram.h"

#include <vector>

namespace engine {

namespace {

// GLSL wants the version line ahead of any other code, so this goes before the defines and the
// source.
std::string Header() {
    // Desktop GL 3.3 core, or an ES 3.0 context when the platform gives one.
    return epoxy_is_desktop_gl() ? "#version 330 core\n"
                                 : "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision "
                                   "highp sampler2DShadow;\n";
}

GLuint Compile(GLenum stage, const std::string& source, std::string* error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so that data() is a terminated string even when the driver reports
    // no log.
    std::vector<char> log(size_t(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    if (error)
        *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(std::string_view vertexSource, std::string_view fragmentSource,
                      std::string_view defines, std::string* error) {
    const std::string prefix = Header() + std::string(defines);
    const GLuint vertex = Compile(GL_VERTEX_SHADER, prefix + std::string(vertexSource), error);
    if (!vertex) return false;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, prefix + std::string(fragmentSource), error);
    if (!fragment) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it along with the program, so nothing
    // has to be tracked after this.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length > 1 ? length : 1));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    // Uniform locations fetched from the earlier program do not carry over and must be looked up
    // again.
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

}  // namespace engine
