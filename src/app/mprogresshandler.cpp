/*
 * Defines the handler interface's virtual destructor, so an implementation deleted through an
 * MProgressHandler pointer is destroyed whole.
 */
#include "mprogresshandler.h"

MProgressHandler::~MProgressHandler() = default;
