#include "mtestdocumentview.h"

#include "mcanvas.h"

MTestDocumentView::MTestDocumentView(QWidget *parent)
    : std::unique_ptr<MCanvas>(new MCanvas())
    , MWidget(std::unique_ptr<MCanvas>::get(), parent)
{
}

MTestDocumentView::~MTestDocumentView() = default;
