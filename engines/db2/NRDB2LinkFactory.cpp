/*
 * Keeps one process-wide link factory under a mutex and makes links through it, or through the ADO
 * link while none is set.
 */
#include <mutex>
#include <utility>

#include "engines/db2/NRDB2Link.h"

namespace nrdb2 {

std::unique_ptr<Link> MakeAdoLink();

namespace {
std::mutex g_factoryLock;
LinkFactory& Factory() {
  static LinkFactory factory;
  return factory;
}
}  // namespace

LinkFactory SetLinkFactory(LinkFactory factory) {
  std::lock_guard lock(g_factoryLock);
  return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<Link> MakeLink() {
  LinkFactory factory;
  {
    // Copied out so that the factory runs unlocked and may itself call SetLinkFactory.
    std::lock_guard lock(g_factoryLock);
    factory = Factory();
  }
  return factory ? factory() : MakeAdoLink();
}

}  // namespace nrdb2
