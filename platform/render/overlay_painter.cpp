/*
 * Gathers 2D quads as plain triangles and draws them together. DrawQuad only appends to the vertex
 * and batch lists; Flush uploads the vertices, makes one draw call for each batch and empties both
 * lists. The first Flush with something to draw creates the GL objects and Release deletes them,
 * so both need the GL context current.
 */
#include "platform/render/overlay_painter.h"

namespace engine::gl {

void OverlayPainter::DrawQuad(const Rect& pixels, const Color& color, const Texture* texture,
                              const Rect& uv) {
    // Only the last batch may grow, since joining an earlier one would change what lies on top:
    // textures A, A, B, A give three batches.
    if (batches_.empty() || batches_.back().texture != texture) {
        batches_.push_back({texture, vertices_.size(), 0});
    }
    const float x0 = pixels.x, y0 = pixels.y, x1 = pixels.x + pixels.width,
                y1 = pixels.y + pixels.height;
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
    const OverlayVertex corners[4] = {{{x0, y0}, {u0, v0}, {color.r, color.g, color.b, color.a}},
                                      {{x1, y0}, {u1, v0}, {color.r, color.g, color.b, color.a}},
                                      {{x1, y1}, {u1, v1}, {color.r, color.g, color.b, color.a}},
                                      {{x0, y1}, {u0, v1}, {color.r, color.g, color.b, color.a}}};
    // Two triangles share the diagonal from corner 0 to corner 2.
    for (int index : {0, 1, 2, 0, 2, 3}) {
        vertices_.push_back(corners[index]);
    }
    batches_.back().count += 6;
}

int OverlayPainter::Flush(gl::TextureCache& textures, GLuint program, GLint textureUniform) {
    if (vertices_.empty()) {
        return 0;
    }
    if (!vertexArray_) {
        glGenVertexArrays(1, &vertexArray_);
        glGenBuffers(1, &buffer_);
        glBindVertexArray(vertexArray_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        // The attributes must match OverlayVertex: eight floats make a stride of 32 bytes, with uv
        // at byte 8 and color at byte 16.
        const GLsizei stride = sizeof(OverlayVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
    }
    // glUniform1i below acts on the program in use, so this comes first.
    glUseProgram(program);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(OverlayVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(textureUniform, 0);
    for (const Batch& batch : batches_) {
        textures.Get(batch.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), batch.count);
    }
    const int calls = static_cast<int>(batches_.size());
    vertices_.clear();
    batches_.clear();
    return calls;
}

void OverlayPainter::Release() {
    if (vertexArray_) {
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteBuffers(1, &buffer_);
    }
    // Zero ids make the next Flush create the objects anew.
    vertexArray_ = buffer_ = 0;
}

}  // namespace engine::gl
