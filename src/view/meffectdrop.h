#pragma once

class MShader;
class MShaderList;
class QMimeData;

// Effects dragged from the effect library onto the view: the drag's data
// names an effect by its row in the library. Without a library the view
// takes no drop.
class MEffectDrop
{
public:
    MShaderList *effects() const { return m_effects; }
    void setEffects(MShaderList *effects) { m_effects = effects; }
    // A drag comes in: taken when it names an effect and there is a layer
    // to put it on.
    bool enter(bool hasLayer, const QMimeData *data);
    bool accepted() const { return m_accepted; }
    // The drag ends with its drop: the effect it names, null when the drag
    // was not taken or names none.
    MShader *drop(const QMimeData *data);

private:
    MShader *shader(const QMimeData *data) const;

    MShaderList *m_effects = nullptr;
    bool m_accepted = false;
};
