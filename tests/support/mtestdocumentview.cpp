#include "mtestdocumentview.h"

#include "mcanvas.h"
#include "mdocumentpreferences.h"

MTestDocumentView::MTestDocumentView(QWidget *parent)
    : std::unique_ptr<MCanvas>(new MCanvas(nullptr, MCanvas::UserDocument, MDocumentPreferences::current()))
    , MWidget(std::unique_ptr<MCanvas>::get(), parent)
{
    // The document follows the settings as the main window's does.
    new MDocumentPreferences(std::unique_ptr<MCanvas>::get());
}

MTestDocumentView::~MTestDocumentView() = default;
