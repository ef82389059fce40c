/*
 * Builds a canvas view that owns its document and hands it the same settings wiring the main
 * window uses.
 */
#include "mtestdocumentview.h"

#include "mcanvas.h"
#include "mdocumentpreferences.h"
#include "mundostream.h"

MTestDocumentView::MTestDocumentView(QWidget *parent)
    : std::unique_ptr<MCanvas>(new MCanvas(nullptr, MCanvas::UserDocument, MDocumentPreferences::current()))
    , MWidget(std::unique_ptr<MCanvas>::get(), parent)
{
    // The document follows the settings as the main window's does.
    MCanvas *document = std::unique_ptr<MCanvas>::get();
    auto *preferences = new MDocumentPreferences(document, document->undoStream()->memory());
    // Each change of the preferences is applied to the document as new settings.
    connect(preferences, &MDocumentPreferences::changed, document, &MCanvas::setSettings);
}

MTestDocumentView::~MTestDocumentView() = default;
