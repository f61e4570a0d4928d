// Runs one input on a thread whose stack is the WebAssembly client's, so that a recursion that
// overflows in the browser overflows under the fuzzer too (the main thread's 8 MB hides it).
#pragma once
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#ifndef MV_WASM_STACK_BYTES
#error "MV_WASM_STACK_BYTES: the client's WebAssembly stack size, read from its link settings"
#endif

int fuzzClientInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  struct Input {
    const uint8_t* data;
    size_t size;
  } input{data, size};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (pthread_attr_setstacksize(&attr, MV_WASM_STACK_BYTES) != 0) std::abort();
  pthread_t thread;
  auto run = [](void* p) -> void* {
    auto* in = static_cast<Input*>(p);
    fuzzClientInput(in->data, in->size);
    return nullptr;
  };
  if (pthread_create(&thread, &attr, run, &input) != 0) std::abort();
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return 0;
}
