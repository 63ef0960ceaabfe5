// The reactive core in one include.
#pragma once

#include "platform/rx/EmptyStreamError.h"
#include "platform/rx/EventStream.h"
#include "platform/rx/MainThread.h"
#include "platform/rx/ObservableValue.h"
#include "platform/rx/Signal.h"
#include "platform/rx/Stream.h"
#include "platform/rx/Streams.h"
#include "platform/rx/Subscription.h"
#include "platform/rx/SubscriptionBag.h"
#include "platform/rx/ThreadPool.h"
#include "platform/rx/TimeoutError.h"
