# A small runtime image of pixloom-batch, for render farms (examples/farm/kubernetes):
# the first stage builds it, the second holds only the program and the libraries it
# needs.
#
#   podman build -t pixloom-batch:1.0.0 -f Containerfile .      (or docker build)
#   podman run --rm -v "$PWD:/frames" pixloom-batch:1.0.0 spin.pxs
#
# The program runs as the user pixloom in /frames; its settings go to that user's home
# folder (HOME may be unset: the password database names it).

FROM debian:bookworm AS build
RUN apt-get update \
 && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      g++ cmake ninja-build pkg-config libpng-dev libgif-dev libmspack-dev \
 && rm -rf /var/lib/apt/lists/*
WORKDIR /src
COPY . .
RUN cmake -S . -B /build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPIXLOOM_BUILD_GUI=OFF -DPIXLOOM_BUILD_TESTS=OFF -DPIXLOOM_BUILD_BENCH=OFF \
 && cmake --build /build --target pixloom-batch \
 && strip /build/pixloom-batch \
 && /build/pixloom-batch --version

FROM debian:bookworm-slim
RUN apt-get update \
 && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libpng16-16 libgif7 \
 && rm -rf /var/lib/apt/lists/* \
 && useradd --uid 1000 --create-home --shell /usr/sbin/nologin pixloom \
 && mkdir /frames && chown pixloom:pixloom /frames
COPY --from=build /build/pixloom-batch /usr/local/bin/pixloom-batch
USER pixloom
WORKDIR /frames
ENTRYPOINT ["pixloom-batch"]
CMD ["--help"]
