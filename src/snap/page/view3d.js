// The 3-D view of a frame's solids, drawn with WebGL from each solid's kind, size and model matrix,
// with the world axes 20 long as the scenes draw them. It starts from the frame's own camera and its
// recorded projection (a report saved without one: 40 degrees, near 1, far 1500, the scenes' own),
// so that it first shows what the picture shows; a solid placed with the projection current is drawn
// where it lands, under the projection's own setup, which then leaves out the calls it holds; dragging turns it about the world's vertical and the
// view's horizontal axis, the wheel zooms. A chosen solid may be shown at a step of its chain instead,
// with faded copies where the earlier steps left it. The chosen solid is drawn through the others, so
// that one inside another still shows. Another frame's solids may be drawn over them as wire ghosts
// (show's `ghosts` option), always in front, so that a comparison shows both scenes.
"use strict";
window.TovrelView = (function () {
  const vertexShader = [
    "attribute vec3 position;",
    "attribute vec3 normal;",
    "uniform mat4 projection;",
    "uniform mat4 modelview;",
    "uniform mat3 normals;",
    "varying vec3 eyeNormal;",
    "void main() {",
    "  eyeNormal = normals * normal;",
    "  gl_Position = projection * modelview * vec4(position, 1.0);",
    "}",
  ].join("\n");
  const fragmentShader = [
    "precision mediump float;",
    "uniform vec3 colour;",
    "uniform bool lit;",
    "varying vec3 eyeNormal;",
    "void main() {",
    "  if (!lit) { gl_FragColor = vec4(colour, 1.0); return; }",
    "  float light = max(dot(normalize(eyeNormal), normalize(vec3(0.3, 0.5, 1.0))), 0.0);",
    "  gl_FragColor = vec4(colour * (0.25 + 0.75 * light), 1.0);",
    "}",
  ].join("\n");
  const solidColour = [0.85, 0.1, 0.1];
  const chosenColour = [1.0, 0.5, 0.0];
  const boxColour = [0.3, 0.3, 0.3];
  const fadedColour = [1.0, 0.85, 0.7];  // Where the earlier steps of a chain left the chosen solid.
  const ghostColour = [0.0, 160 / 255, 1.0];  // The other frame's solids, the diff picture's "there".
  const chosenGhostColour = [0.0, 0.2, 0.6];

  // Column-major 4 x 4 matrices, as WebGL takes them.
  function multiply(a, b) {
    const out = new Float32Array(16);
    for (let column = 0; column < 4; ++column) {
      for (let row = 0; row < 4; ++row) {
        let sum = 0;
        for (let k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
        out[column * 4 + row] = sum;
      }
    }
    return out;
  }
  function fromRows(values) {
    const out = new Float32Array(16);
    for (let row = 0; row < 4; ++row) for (let column = 0; column < 4; ++column) out[column * 4 + row] = values[row * 4 + column];
    return out;
  }
  function identity() { return fromRows([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]); }
  function translation(x, y, z) { return fromRows([1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1]); }
  function scaling(x, y, z) { return fromRows([x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1]); }
  function turnY(angle) {
    const c = Math.cos(angle), s = Math.sin(angle);
    return fromRows([c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1]);
  }
  function turnX(angle) {
    const c = Math.cos(angle), s = Math.sin(angle);
    return fromRows([1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1]);
  }
  function perspective(fovyDegrees, aspect, near, far) {
    const f = 1 / Math.tan(fovyDegrees * Math.PI / 360);
    return fromRows([f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / (near - far), 2 * far * near / (near - far), 0, 0, -1, 0]);
  }
  // The inverse transpose of the upper 3 x 3, for normals.
  function normalMatrix(m) {
    const a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const det = a * (e * i - f * h) - d * (b * i - c * h) + g * (b * f - c * e);
    const k = det === 0 ? 0 : 1 / det;
    return new Float32Array([(e * i - f * h) * k, (g * f - d * i) * k, (d * h - g * e) * k,
                             (h * c - b * i) * k, (a * i - g * c) * k, (g * b - a * h) * k,
                             (b * f - e * c) * k, (d * c - a * f) * k, (a * e - d * b) * k]);
  }

  // A grid's lines, for wire ghosts: each line of constant u and of constant v, as line segments.
  function gridWire(slices, stacks, at) {
    const positions = [];
    for (let j = 0; j <= stacks; ++j) {
      for (let i = 0; i <= slices; ++i) {
        const here = at(i / slices, j / stacks)[0];
        const ends = [];
        if (i < slices) ends.push(at((i + 1) / slices, j / stacks)[0]);
        if (j < stacks) ends.push(at(i / slices, (j + 1) / stacks)[0]);
        for (const end of ends) positions.push(here[0], here[1], here[2], end[0], end[1], end[2]);
      }
    }
    return { positions: positions, normals: positions.map(function () { return 0; }) };
  }
  function cubeWire() {  // The 12 edges of the cube of edge 1.
    const positions = [];
    for (let edge = 0; edge < 12; ++edge) {
      const axis = edge >> 2, a = (edge & 1) - 0.5, b = ((edge >> 1) & 1) - 0.5;
      for (const end of [-0.5, 0.5]) {
        const p = [0, 0, 0];
        p[axis] = end; p[(axis + 1) % 3] = a; p[(axis + 2) % 3] = b;
        positions.push(p[0], p[1], p[2]);
      }
    }
    return { positions: positions, normals: positions.map(function () { return 0; }) };
  }

  // Triangle meshes of unit shapes: positions and normals, three numbers a vertex each.
  function grid(slices, stacks, at) {
    const positions = [], normals = [];
    for (let j = 0; j < stacks; ++j) {
      for (let i = 0; i < slices; ++i) {
        const corners = [[i, j], [i + 1, j], [i + 1, j + 1], [i, j], [i + 1, j + 1], [i, j + 1]];
        for (const [u, v] of corners) {
          const [p, n] = at(u / slices, v / stacks);
          positions.push(p[0], p[1], p[2]);
          normals.push(n[0], n[1], n[2]);
        }
      }
    }
    return { positions: positions, normals: normals };
  }
  function cube() {  // Edge 1, centred on the origin.
    const positions = [], normals = [];
    const faces = [[0, 1, 2], [1, 2, 0], [2, 0, 1]];
    for (const [u, v, w] of faces) {
      for (const side of [-0.5, 0.5]) {
        const quad = [[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]];
        for (const [a, b] of quad) {
          const p = [0, 0, 0], n = [0, 0, 0];
          p[u] = a; p[v] = side > 0 ? b : -b; p[w] = side; n[w] = side * 2;
          positions.push(p[0], p[1], p[2]);
          normals.push(n[0], n[1], n[2]);
        }
      }
    }
    return { positions: positions, normals: normals };
  }
  function sphereAt(u, v) {  // Radius 1.
    const theta = u * 2 * Math.PI, phi = v * Math.PI;
    const n = [Math.sin(phi) * Math.cos(theta), Math.cos(phi), Math.sin(phi) * Math.sin(theta)];
    return [n, n];
  }
  function coneAt(u, v) {  // Base radius 1 on z = 0, tip at z = 1.
    const theta = u * 2 * Math.PI, r = 1 - v;
    return [[r * Math.cos(theta), r * Math.sin(theta), v], [Math.cos(theta), Math.sin(theta), 1]];
  }
  function cylinderAt(u, v) {  // Radius 1, from z = 0 to z = 1.
    const theta = u * 2 * Math.PI;
    return [[Math.cos(theta), Math.sin(theta), v], [Math.cos(theta), Math.sin(theta), 0]];
  }
  function torusAt(inner, outer) {  // Round the z axis.
    return function (u, v) {
      const theta = u * 2 * Math.PI, phi = v * 2 * Math.PI;
      const n = [Math.cos(phi) * Math.cos(theta), Math.cos(phi) * Math.sin(theta), Math.sin(phi)];
      const r = outer + inner * Math.cos(phi);
      return [[r * Math.cos(theta), r * Math.sin(theta), inner * Math.sin(phi)], n];
    };
  }

  // A kind's mesh, its wire for ghosts, and the scaling that gives it the solid's own size; nothing
  // for kinds drawn as their world box.
  function gridShape(key, at, slices, stacks, scale) {
    return {
      key: key,
      make: function () { return grid(slices, stacks, at); },
      wire: function () { return gridWire(slices / 2, Math.max(1, stacks / 2), at); },
      scale: scale,
    };
  }
  function shapeOf(solid) {
    const kind = solid.kind.replace(/^wire /, "");
    const size = solid.size !== undefined ? solid.size : 1;
    if (kind === "cube") return { key: "cube", make: cube, wire: cubeWire, scale: scaling(size, size, size) };
    if (kind === "sphere") return gridShape("sphere", sphereAt, 24, 16, scaling(size, size, size));
    if (kind === "cone") return gridShape("cone", coneAt, 24, 1, scaling(solid.base, solid.base, solid.height));
    if (kind === "cylinder") return gridShape("cylinder", cylinderAt, 24, 1, scaling(solid.radius, solid.radius, solid.height));
    if (kind === "torus") {
      const inner = solid["inner radius"], outer = solid["outer radius"];
      return gridShape("torus " + inner + " " + outer, torusAt(inner, outer), 24, 12, identity());
    }
    return null;
  }

  function isMatrix(rows) { return Array.isArray(rows) && rows.length === 16 && rows.every(Number.isFinite); }

  // The projection the frame ended with, its aspect made the canvas's; the scenes' own for a report
  // that does not hold one. Without the modelling calls left in it: the landing matrices hold those.
  function projectionOf(report, canvas) {
    const aspect = canvas.width / canvas.height;
    const rows = isMatrix(report.projection_setup) ? report.projection_setup : report.projection;
    if (!Array.isArray(rows) || rows.length !== 16 || !rows.every(Number.isFinite)) return perspective(40, aspect, 1, 1500);
    const viewport = report.viewport;
    const recorded = Array.isArray(viewport) && viewport[2] > 0 && viewport[3] > 0 ? viewport[2] / viewport[3] : aspect;
    return multiply(scaling(recorded / aspect, 1, 1), fromRows(rows));
  }

  function create(canvas) {
    const gl = canvas.getContext("webgl", { antialias: false, preserveDrawingBuffer: true });
    if (!gl) return null;
    function compile(type, source) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      return shader;
    }
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexShader));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentShader));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    const where = {};
    for (const name of ["projection", "modelview", "normals", "colour", "lit"]) where[name] = gl.getUniformLocation(program, name);
    const positionAt = gl.getAttribLocation(program, "position");
    const normalAt = gl.getAttribLocation(program, "normal");
    const meshes = new Map();
    const wires = new Map();

    function upload(shape) {
      const buffers = { count: shape.positions.length / 3, position: gl.createBuffer(), normal: gl.createBuffer() };
      gl.bindBuffer(gl.ARRAY_BUFFER, buffers.position);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(shape.positions), gl.STATIC_DRAW);
      gl.bindBuffer(gl.ARRAY_BUFFER, buffers.normal);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(shape.normals), gl.STATIC_DRAW);
      return buffers;
    }
    function draw(buffers, mode, modelview, colour, lit) {
      gl.uniformMatrix4fv(where.modelview, false, modelview);
      gl.uniformMatrix3fv(where.normals, false, normalMatrix(modelview));
      gl.uniform3fv(where.colour, colour);
      gl.uniform1i(where.lit, lit ? 1 : 0);
      gl.bindBuffer(gl.ARRAY_BUFFER, buffers.position);
      gl.vertexAttribPointer(positionAt, 3, gl.FLOAT, false, 0, 0);
      gl.bindBuffer(gl.ARRAY_BUFFER, buffers.normal);
      gl.vertexAttribPointer(normalAt, 3, gl.FLOAT, false, 0, 0);
      gl.drawArrays(mode, 0, buffers.count);
    }
    function lines(points) { return upload({ positions: points, normals: points.map(function () { return 0; }) }); }
    const axes = [
      { buffers: lines([0, 0, 0, 20, 0, 0]), colour: [1, 0, 0] },
      { buffers: lines([0, 0, 0, 0, 20, 0]), colour: [0, 1, 0] },
      { buffers: lines([0, 0, 0, 0, 0, 20]), colour: [0, 0, 1] },
    ];
    // A stepped solid's own axes, 3 of its units long, drawn over it.
    const ownAxes3 = [
      { buffers: lines([0, 0, 0, 3, 0, 0]), colour: [1, 0, 0] },
      { buffers: lines([0, 0, 0, 0, 3, 0]), colour: [0, 1, 0] },
      { buffers: lines([0, 0, 0, 0, 0, 3]), colour: [0, 0, 1] },
    ];

    // A value the report could not give as a number (null, or "NaN", "Infinity", "-Infinity") leaves
    // the solid or camera out of the view: the table shows it as it is.
    function allFinite(values) {
      return values.every(function (value) { return Array.isArray(value) ? allFinite(value) : Number.isFinite(value); });
    }
    const notParameters = new Set(["kind", "depth", "colour", "lit", "model", "centre", "bounds", "screen", "chain",
                                   "through_projection"]);
    // Where the solid lands: through the calls made with the projection current, when there are any.
    function landing(solid) {
      const through = solid.through_projection;
      return through && isMatrix(through.model) ? through.model : solid.model;
    }
    function drawable(solid) {
      const parameters = Object.keys(solid).filter(function (name) { return !notParameters.has(name); });
      return allFinite([solid.model, solid.bounds, parameters.map(function (name) { return solid[name]; })]);
    }

    function boxLines(bounds) {  // Any other kind: its box in the world, as lines.
      const [low, high] = bounds;
      const points = [];
      for (let edge = 0; edge < 12; ++edge) {
        const axis = edge >> 2, a = edge & 1, b = (edge >> 1) & 1;
        for (const end of [0, 1]) {
          const corner = [0, 0, 0];
          corner[axis] = end ? high[axis] : low[axis];
          corner[(axis + 1) % 3] = a ? high[(axis + 1) % 3] : low[(axis + 1) % 3];
          corner[(axis + 2) % 3] = b ? high[(axis + 2) % 3] : low[(axis + 2) % 3];
          points.push(corner[0], corner[1], corner[2]);
        }
      }
      return lines(points);
    }

    let report = null;
    let chosen = 0;
    let steps = null;  // The chosen solid's step: { current, earlier }, model matrices row by row.
    let ghosts = null;  // { report, chosen }: another frame's solids, drawn as wires.
    let yaw = 0, pitch = 0, zoom = 1;
    function render() {
      if (!report) return;
      const camera = report.camera && allFinite(report.camera) ? fromRows(report.camera) : translation(0, 0, -50);
      // The frame's camera looks at the point of its view axis nearest the world origin: turn about it.
      const distance = Math.max(1, -(camera[14]));
      const turnAbout = translation(0, 0, distance);
      const centred = multiply(turnAbout, camera);  // The camera's turn, with the point turned about at 0.
      const view = multiply(translation(0, 0, -distance * zoom),
                            multiply(turnX(pitch), multiply(centred, turnY(yaw))));
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.clearColor(1, 1, 1, 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.enable(gl.DEPTH_TEST);
      gl.useProgram(program);
      gl.enableVertexAttribArray(positionAt);
      gl.enableVertexAttribArray(normalAt);
      gl.uniformMatrix4fv(where.projection, false, projectionOf(report, canvas));
      for (const axis of axes) draw(axis.buffers, gl.LINES, view, axis.colour, false);
      const drawSolid = function (solid, i) {
        if (!drawable(solid)) return;
        const colour = i + 1 === chosen ? chosenColour : solidColour;
        const shape = shapeOf(solid);
        const stepped = i + 1 === chosen && steps;
        if (shape) {
          if (!meshes.has(shape.key)) meshes.set(shape.key, upload(shape.make()));
          const at = function (model, shown) {
            draw(meshes.get(shape.key), gl.TRIANGLES, multiply(view, multiply(fromRows(model), shape.scale)), shown, true);
          };
          if (!stepped) {
            at(landing(solid), colour);
            return;
          }
          for (const earlier of steps.earlier) at(earlier, fadedColour);
          gl.clear(gl.DEPTH_BUFFER_BIT);  // Where it is now, in front of where it was.
          at(steps.current, colour);
          const ownAxes = multiply(view, fromRows(steps.current));
          gl.disable(gl.DEPTH_TEST);
          for (const axis of ownAxes3) draw(axis.buffers, gl.LINES, ownAxes, axis.colour, false);
          gl.enable(gl.DEPTH_TEST);
          return;
        }
        draw(boxLines(solid.bounds), gl.LINES, view, i + 1 === chosen ? chosenColour : boxColour, false);
      };
      report.solids.forEach(function (solid, i) { if (i + 1 !== chosen) drawSolid(solid, i); });
      // Last, over a cleared depth buffer: in front of every other solid, hidden by none.
      if (chosen > 0 && report.solids[chosen - 1]) {
        gl.clear(gl.DEPTH_BUFFER_BIT);
        drawSolid(report.solids[chosen - 1], chosen - 1);
      }
      if (ghosts) drawGhosts(view);
    }

    // The other frame's solids as wires in front of everything (those of ghosts.only, when given), the
    // chosen one in its own colour and where ghosts.current puts it, when given.
    function drawGhosts(view) {
      gl.disable(gl.DEPTH_TEST);
      ghosts.report.solids.forEach(function (solid, i) {
        if (ghosts.only && !ghosts.only.has(i + 1)) return;
        const chosenGhost = i + 1 === ghosts.chosen;
        const model = chosenGhost && ghosts.current ? ghosts.current : landing(solid);
        if (!drawable(solid) || !allFinite(model)) return;
        const colour = chosenGhost ? chosenGhostColour : ghostColour;
        const shape = shapeOf(solid);
        if (!shape) {
          draw(boxLines(solid.bounds), gl.LINES, view, colour, false);
          return;
        }
        if (!wires.has(shape.key)) wires.set(shape.key, upload(shape.wire()));
        draw(wires.get(shape.key), gl.LINES, multiply(view, multiply(fromRows(model), shape.scale)), colour, false);
      });
      gl.enable(gl.DEPTH_TEST);
    }

    let dragging = null;
    canvas.addEventListener("mousedown", function (event) { dragging = [event.clientX, event.clientY]; event.preventDefault(); });
    window.addEventListener("mouseup", function () { dragging = null; });
    window.addEventListener("mousemove", function (event) {
      if (!dragging) return;
      yaw += (event.clientX - dragging[0]) * 0.01;
      pitch = Math.max(-1.5, Math.min(1.5, pitch + (event.clientY - dragging[1]) * 0.01));
      dragging = [event.clientX, event.clientY];
      render();
    });
    canvas.addEventListener("wheel", function (event) {
      zoom = Math.max(0.1, Math.min(10, zoom * Math.exp(event.deltaY * 0.001)));
      event.preventDefault();
      render();
    }, { passive: false });

    return {
      // options.ghosts: { report, chosen, only, current }, another frame's report whose solids are
      // drawn as wires (only those numbered in the set `only`, when given), its solid `chosen` (from
      // 1) in a colour of its own, with the model matrix `current` (row by row) when given.
      show: function (shownReport, chosenSolid, chosenSteps, options) {
        report = shownReport;
        chosen = chosenSolid;
        steps = chosenSteps || null;
        ghosts = options && options.ghosts && Array.isArray(options.ghosts.report.solids) ? options.ghosts : null;
        render();
      },
    };
  }

  return { create: create };
})();
