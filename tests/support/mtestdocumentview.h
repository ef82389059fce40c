#pragma once

#include "mwidget.h"

#include <memory>

class MCanvas;

// A canvas view that owns a document of its own, for tests and benches that
// build a view without a window. The document is held by a base that comes
// before the view, so it is made before the view is built on it and goes
// only after the view is torn down.
class MTestDocumentView : private std::unique_ptr<MCanvas>, public MWidget
{
public:
    explicit MTestDocumentView(QWidget *parent = nullptr);
    ~MTestDocumentView() override;
};
