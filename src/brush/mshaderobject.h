#pragma once

#include "mvalues.h"

#include <QList>
#include <QObject>
#include <QString>

class MShader;
class MShaderList;

// An object that can carry an effect: the id of an effect of the effect
// library and its parameter values. Base of layers and brushes.
class MShaderObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString shaderId READ shaderId NOTIFY shaderIdChanged)
    Q_PROPERTY(MValues *shaderValues READ shaderValues NOTIFY shaderValuesChanged)
    Q_PROPERTY(bool isShaderActive READ isShaderActive WRITE set_isShaderActive NOTIFY isShaderActiveChanged)
public:
    // The effect, its values and whether it is shown, as one value that an
    // edit can be undone to.
    struct ShaderState
    {
        QString id;
        QHash<QByteArray, QVariant> values;
        bool active = true;
        bool operator==(const ShaderState &other) const
        {
            return id == other.id && values == other.values && active == other.active;
        }
        bool operator!=(const ShaderState &other) const { return !(*this == other); }
    };

    explicit MShaderObject(QObject *parent = nullptr);
    ~MShaderObject() override;

    QString shaderId() const { return m_shaderId; }
    MValues *shaderValues() const { return m_shaderValues; }
    bool isShaderActive() const { return m_isShaderActive; }
    bool hasShader() const { return !m_shaderId.isEmpty(); }

    // Copies the effect id, its values and whether it is active, silently.
    void copyFrom(const MShaderObject *other);
    // The values become the defaults of the effect's parameters (none when
    // the library is null, has no such effect or its parameters do not parse).
    void loadDefaultValues(const QString &id, const MShaderList *effects);
    // The effect of that id in the library, with its default values (the
    // values kept when the id stays) and shown; an id the library does not
    // have, or no library, leaves the object without effect.
    void set_shaderId(const QString &id, const MShaderList *effects);

    // What following the effect's parameters by name changed: values whose
    // parameter is gone (dropped) and parameters that had no value (given
    // their defaults), each in the order of its names.
    struct ValueMatch
    {
        QList<QByteArray> dropped;
        QList<QByteArray> defaulted;
        bool isEmpty() const { return dropped.isEmpty() && defaulted.isEmpty(); }
    };
    // The values follow the parameters of the effect as the library has it
    // now, by name. Nothing changes for an effect the library lacks or whose
    // parameters do not parse: the values wait for an effect that takes them.
    ValueMatch matchValues(const MShaderList *effects);

    ShaderState shaderState() const;
    // Takes the state as it stands, even for an effect the library no longer
    // has; announces what changed.
    void setShaderState(const ShaderState &state);

public slots:
    void set_isShaderActive(bool value);

signals:
    void shaderIdChanged(const QString &value);
    void shaderValuesChanged(MValues *value);
    void isShaderActiveChanged(bool value);

private:
    ValueMatch matchValues(MShader *shader);

    QString m_shaderId;
    MValues *m_shaderValues;
    bool m_isShaderActive = true;
};
