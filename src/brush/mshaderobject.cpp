/*
 * Holds an object's effect id, a value set of named parameter values and an active flag, and keeps
 * those values in step with the effect's parameters as an effect library describes them.
 * set_shaderId looks the id up in the library. A new id loads the effect's defaults, the same id
 * re-matches the values the object already has, and an unknown id clears both id and values.
 * matchValues pairs stored values with parameters by name and reports what was dropped or
 * defaulted. shaderState and setShaderState take and restore the whole triple as one value.
 */
#include "mshaderobject.h"

#include "mfield.h"
#include "mshader.h"
#include "mshaderlist.h"

#include <algorithm>

// The values object is a child of this one under Qt ownership, so it goes with it and the
// defaulted destructor has nothing to free.
MShaderObject::MShaderObject(QObject *parent)
    : QObject(parent)
    , m_shaderValues(new MValues(this))
{
}

MShaderObject::~MShaderObject() = default;

void MShaderObject::copyFrom(const MShaderObject *other)
{
    // Copying onto itself would make the values copy from themselves, so that case is skipped
    // along with a null source.
    if (!other || other == this)
        return;
    m_isShaderActive = other->m_isShaderActive;
    m_shaderId = other->m_shaderId;
    m_shaderValues->copyFrom(other->m_shaderValues);
}

void MShaderObject::loadDefaultValues(const QString &id, const MShaderList *effects)
{
    // Cleared before the lookup, so every early return below leaves an empty set rather than the
    // previous effect's values.
    m_shaderValues->clear();
    MShader *shader = effects ? effects->find(id) : nullptr;
    if (!shader || !shader->parseParams())
        return;
    for (int i = 0; i < shader->paramCount(); ++i) {
        if (const MField *field = shader->paramAt(i))
            m_shaderValues->setValue(field->name(), field->value());
    }
}

MShaderObject::ValueMatch MShaderObject::matchValues(const MShaderList *effects)
{
    // Without a library or without an id, the result is an empty match and the values are not
    // touched.
    MShader *shader = effects && hasShader() ? effects->find(m_shaderId) : nullptr;
    return shader ? matchValues(shader) : ValueMatch();
}

MShaderObject::ValueMatch MShaderObject::matchValues(MShader *shader)
{
    ValueMatch match;
    // An effect whose parameters no longer parse must not cost the user
    // the values already chosen.
    if (!shader->parseParams())
        return match;
    // Starts as a copy of every stored value; each name the effect still has is taken out, so what
    // is left at the end is the dropped list.
    QHash<QByteArray, QVariant> kept = m_shaderValues->values();
    QHash<QByteArray, QVariant> matched;
    for (int i = 0; i < shader->paramCount(); ++i) {
        const MField *field = shader->paramAt(i);
        // A repeated parameter name is handled once, and the first occurrence decides its value.
        if (!field || matched.contains(field->name()))
            continue;
        const auto found = kept.constFind(field->name());
        if (found != kept.cend()) {
            matched.insert(field->name(), found.value());
            kept.remove(field->name());
        } else {
            matched.insert(field->name(), field->value());
            // Example: values {a:1, b:2} and parameters a, c give matched {a:1, c:default},
            // defaulted [c] and dropped [b].
            match.defaulted << field->name();
        }
    }
    match.dropped = kept.keys();
    // Sorted because the keys of a hash come in no fixed order.
    std::sort(match.dropped.begin(), match.dropped.end());
    // When every value already had its parameter and every parameter its value, the set is left as
    // it was instead of being cleared and refilled.
    if (match.isEmpty())
        return match;
    m_shaderValues->clear();
    for (auto it = matched.cbegin(); it != matched.cend(); ++it)
        m_shaderValues->setValue(it.key(), it.value());
    return match;
}

void MShaderObject::set_shaderId(const QString &id, const MShaderList *effects)
{
    // Taken before the id is overwritten; it chooses between keeping values and loading defaults,
    // and it decides the signal at the end.
    const bool same = m_shaderId == id;
    if (MShader *shader = effects ? effects->find(id) : nullptr) {
        m_shaderId = id;
        if (same)
            matchValues(shader);
        else
            loadDefaultValues(id, effects);
        // Finding the effect always turns it on, announcing only a real change.
        if (!m_isShaderActive) {
            m_isShaderActive = true;
            emit isShaderActiveChanged(true);
        }
    } else {
        m_shaderId.clear();
        m_shaderValues->clear();
    }
    if (!same)
        emit shaderIdChanged(m_shaderId);
}

void MShaderObject::set_isShaderActive(bool value)
{
    if (m_isShaderActive == value)
        return;
    m_isShaderActive = value;
    emit isShaderActiveChanged(value);
}

MShaderObject::ShaderState MShaderObject::shaderState() const
{
    return {m_shaderId, m_shaderValues->values(), m_isShaderActive};
}

void MShaderObject::setShaderState(const ShaderState &state)
{
    const bool idChanged = m_shaderId != state.id;
    m_shaderId = state.id;
    // Rewritten only when they differ, so restoring an equal state does not rebuild the value set.
    if (m_shaderValues->values() != state.values) {
        m_shaderValues->clear();
        for (auto it = state.values.cbegin(); it != state.values.cend(); ++it)
            m_shaderValues->setValue(it.key(), it.value());
    }
    if (idChanged)
        emit shaderIdChanged(m_shaderId);
    // Applied last through the setter, which emits only when the flag changes.
    set_isShaderActive(state.active);
}
