// A linked GL shader program built from the shader sources, with its uniform locations looked up
// once. Sources are written in the common subset of GLSL 3.30 and GLSL ES 3.00; the version line
// and precision are added here.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // `defines` are extra lines placed before both sources ("#define LIT\n"). False, with the
    // compiler's or linker's message in `error`, when the program cannot be built.
    bool Build(std::string_view vertexSource, std::string_view fragmentSource, std::string_view defines,
               std::string* error);
    GLuint id() const { return id_; }
    // -1 when the program has no such uniform (the optimiser may have removed an unused one).
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

}  // namespace engine
