#include "mtestpaintingrig.h"

#include "mlibraries.h"
#include "mmainwindow.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "mtestdialogscript.h"
#include "mtesteffectlist.h"
#include "mtestglcontext.h"
#include "mtestmodaldriver.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QPushButton>
#include <QTableView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

void MTestPaintingRig::initMain()
{
    MTestGLContext::prepareSharedContexts();
}

QAction *MTestPaintingRig::action(const char *name) const
{
    return m_painting.window()->findChild<QAction *>(name);
}

MShaderList *MTestPaintingRig::effects() const
{
    return m_painting.window()->libraries()->shaders();
}

QString MTestPaintingRig::loopingSource()
{
    return QStringLiteral("@main\n"
                          "vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                          "float k = 0.0;\n"
                          "for (int i = 0; i < 200000; ++i) {\n"
                          "    k += sin(float(i) + c.a);\n}\n"
                          "f_color = vec4(0.0, min(k, 1.0), 0.0, 1.0) * f_opacity;\n");
}

MShader *MTestPaintingRig::importEffect(const QString &description, const QString &source)
{
    MTestFolder outside;
    const QString id = QUuid::createUuid().toString();
    const QByteArray json = QJsonDocument(QJsonObject{{"id", id},
                                                      {"group", "tests"},
                                                      {"description", description},
                                                      {"source", QString::fromLatin1(source.toUtf8().toBase64())},
                                                      {"type", 0}})
                                .toJson();
    const QString path = outside.writeFile(description + QStringLiteral(".kxs"), json);
    MTestDialogScript script;
    script.answerFile(path).answer(1); // "do not edit"
    action("actionImport_effect")->trigger();
    return effects()->find(id);
}

bool MTestPaintingRig::previewEffect(const QString &description)
{
    MMainWindow *window = m_painting.window();
    window->showPanel(window->findChild<QDockWidget *>(QStringLiteral("shaderDockWidget")));
    if (!MTestEffectList::click(window->shaderWidget()->tableView(), description).isValid())
        return false;
    return pressInDialog("actionPreviewShader", "DShaderParams", QStringLiteral("previewButton"));
}

bool MTestPaintingRig::pressInDialog(const char *command, const char *dialogClass, const QString &button)
{
    bool played = false;
    MTestModalDriver::onNextDialog(dialogClass, [button](QDialog *dialog) {
        dialog->findChild<QPushButton *>(button)->click();
    }, &played);
    action(command)->trigger();
    return played;
}
