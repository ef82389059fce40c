#include "mviewport.h"

MViewPort::~MViewPort() = default;
