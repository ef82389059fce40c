/*
 * Caches, per shader program, the uniform and attribute locations the stamp passes use and the
 * last value sent to each uniform, so repeated passes skip unchanged uploads. The slots are the
 * fixed names first, then one per uniform brush setting in listed order. set compares against the
 * remembered value before calling the program. setAttributes and releaseAttributes enable and
 * disable the same arrays, so they pair up with the same vertex array.
 */
#include "mstampuniforms.h"

#include "mbrushsettinginfolist.h"
#include "mopengl.h"
#include "mshaderprogramlist.h"

#include <QHash>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>

#include <cstring>

MStampUniforms::MStampUniforms(QOpenGLShaderProgram *program)
    : m_program(program)
{
    // A slot's index is its position here, so the brush settings' slots begin right after these
    // names, at FirstSetting.
    static const char *const names[FirstSetting] = {
        "mvp", "f_borderColor", "f_stampCount", "f_texturePos", "f_textureSize", "f_textureBorder",
        "f_paintedRectPos", "f_paintedRectWidth", "f_paintedRectHeight", "f_random", "f_inheritAlphaUnder",
        "f_alphaEquation", "f_hasTexture", "f_clipToSelection", "f_currentLayerTexture", "f_underLayerTexture",
        "f_brushTexture", "f_colorTexture", "f_selectionLayerTexture"};
    for (const char *name : names)
        m_locations.append(program->uniformLocation(name));
    for (int setting : MBrushSettingInfoList::uniformSettings())
        m_locations.append(program->uniformLocation("f_" + MBrushSettingInfoList::name(setting)));
    m_last.resize(m_locations.size());
    // Every slot starts unknown, so its first set always uploads, even a value equal to the
    // zero-filled m_last.
    m_known.fill(false, m_locations.size());
    for (const MShaderProgramList::VertexAttribute &attribute : MShaderProgramList::vertexAttributes())
        m_attributes.append(program->attributeLocation(attribute.name));
}

MStampUniforms *MStampUniforms::forProgram(QOpenGLShaderProgram *program)
{
    // One cache per program whatever queue draws with it: the values it
    // remembers are the program's own. It goes with the program.
    static QHash<QOpenGLShaderProgram *, MStampUniforms *> shared;
    MStampUniforms *uniforms = shared.value(program);
    if (!uniforms) {
        uniforms = new MStampUniforms(program);
        shared.insert(program, uniforms);
        // The entry is removed and deleted when the program is destroyed, so a later program at
        // the same address gets a fresh cache.
        QObject::connect(program, &QObject::destroyed, [program] { delete shared.take(program); });
    }
    return uniforms;
}

void MStampUniforms::setInt(int slot, int x)
{
    // The int travels through the float cache by its bits, not its value: set with -1 copies them
    // back, so 3 is compared and sent as the integer 3, never as 3.0f.
    float bits;
    std::memcpy(&bits, &x, sizeof bits);
    set(slot, {bits, 0.0f, 0.0f, 0.0f}, -1);
}

void MStampUniforms::setAttributes(QOpenGLVertexArrayObject *vertexArray)
{
    if (vertexArray && MOpenGL::instance()->useVertexArrayObjects)
        vertexArray->bind();
    const QVector<MShaderProgramList::VertexAttribute> &layout = MShaderProgramList::vertexAttributes();
    for (int i = 0; i < layout.size(); ++i) {
        const int location = m_attributes.at(i);
        if (location < 0)
            continue;
        // Attributes wider than four floats are split into columns at consecutive locations. A
        // 16-float matrix gives 4 columns of 4 floats, each 16 bytes after the last.
        const int columns = layout[i].floats > 4 ? layout[i].floats / 4 : 1;
        const int size = layout[i].floats / columns;
        for (int column = 0; column < columns; ++column) {
            m_program->enableAttributeArray(location + column);
            m_program->setAttributeBuffer(location + column, GL_FLOAT,
                                          layout[i].offset + column * size * int(sizeof(float)), size,
                                          MShaderProgramList::vertexStride);
        }
    }
}

void MStampUniforms::releaseAttributes(QOpenGLVertexArrayObject *vertexArray)
{
    const QVector<MShaderProgramList::VertexAttribute> &layout = MShaderProgramList::vertexAttributes();
    for (int i = 0; i < layout.size(); ++i) {
        const int columns = layout[i].floats > 4 ? layout[i].floats / 4 : 1;
        // Attributes the program lacks (location -1) are skipped, as in setAttributes.
        for (int column = 0; m_attributes.at(i) >= 0 && column < columns; ++column)
            m_program->disableAttributeArray(m_attributes.at(i) + column);
    }
    if (vertexArray && MOpenGL::instance()->useVertexArrayObjects)
        vertexArray->release();
}

void MStampUniforms::set(int slot, const std::array<float, 4> &value, int components)
{
    const int location = m_locations.at(slot);
    // Skipped when the program has no such uniform or the same four floats were already sent. The
    // comparison covers all four components, not just the ones uploaded.
    if (location < 0 || (m_known.at(slot) && m_last.at(slot) == value))
        return;
    m_last[slot] = value;
    m_known[slot] = true;
    switch (components) {
    case -1: {
        int x;
        std::memcpy(&x, &value[0], sizeof x);
        m_program->setUniformValue(location, GLint(x));
        break;
    }
    case 1:
        m_program->setUniformValue(location, value[0]);
        break;
    case 2:
        m_program->setUniformValue(location, value[0], value[1]);
        break;
    // Any other count, 4 included, uploads all four floats.
    default:
        m_program->setUniformValue(location, value[0], value[1], value[2], value[3]);
        break;
    }
}
