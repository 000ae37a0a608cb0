// The peers of the window benchmarks: the least a GTK program with a web view does.
//
//   peer_bare_window                  a window of the same size showing a page with one heading;
//                                     writes "bare: loaded" to stderr when the view has finished
//                                     loading and "bare: painted" once the heading is on screen
//   peer_bare_window --plan DOC.json  the floor of opening a plan: reads DOC.json over a scheme of
//                                     its own, parses it and paints every entity of its first page
//                                     at whole sheet on one canvas, paths batched by style (a plain
//                                     look, not the plan's); writes "bare: painted fetch=… parse=…
//                                     batches=… raster=…" (ms) once the picture is on screen
//
// Acceleration is off, as in the program.

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

// The page reports through its title. Its script asks for one animation frame and, from inside
// that, for a second, and only then sets the title to 'painted', which the title handler in main()
// turns into a line on stderr. Setting the title at once would report the page before the heading
// had been drawn.
const char* kHeadingPage = R"(<!doctype html><html><body><h1>Skarvell</h1><script>
requestAnimationFrame(() => requestAnimationFrame(() => { document.title = 'painted'; }));
</script></body></html>)";

// Two frames after the last drawing call the picture is on screen, as the program's probe counts.
const char* kPlanPage = R"(<!doctype html><html><head><style>
html, body { margin: 0; height: 100%; overflow: hidden; } canvas { display: block; }
</style></head><body><canvas id="c"></canvas><script>
(async () => {
  const t0 = performance.now();
  const text = await (await fetch('peer://plan/document.json')).text();
  const t1 = performance.now();
  const doc = JSON.parse(text);
  const t2 = performance.now();
  const page = doc.pages[0];
  const sizes = { A0: [841, 1189], A1: [594, 841], A2: [420, 594], A3: [297, 420], A4: [210, 297] };
  let [sw, sh] = sizes[page.setup.format] || sizes.A3;
  if (page.setup.orientation === 'landscape') [sw, sh] = [sh, sw];
  const c = document.getElementById('c');
  c.width = innerWidth; c.height = innerHeight;
  const ctx = c.getContext('2d');
  const k = Math.min(c.width / sw, c.height / sh);
  const r = page.setup.scale.ratio, m = page.setup.margins;
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, sw * k, sh * k);
  ctx.setTransform(k / r, 0, 0, k / r, m.left * k, m.top * k);
  const batches = new Map();
  const batch = (stroke, width, fill) => {
    const key = stroke + '|' + width + '|' + fill;
    let b = batches.get(key);
    if (!b) batches.set(key, (b = { stroke, width, fill, path: new Path2D() }));
    return b.path;
  };
  const texts = [];
  const poly = (p, pts, closed) => {
    if (!pts || pts.length === 0) return;
    p.moveTo(pts[0].x, pts[0].y);
    for (let i = 1; i < pts.length; i++) p.lineTo(pts[i].x, pts[i].y);
    if (closed) p.closePath();
  };
  const box = (p, x, y, w, h) => p.rect(x, y, w, h);
  const draw = (e) => {
    switch (e.type) {
      case 'wall': poly(batch('#1e293b', e.thickness, null), e.points, false); break;
      case 'line': poly(batch(e.stroke, (e.width || 0.18) * r, e.closed && e.fill ? e.fill : null), e.points, e.closed); break;
      case 'area': poly(batch(e.fill, 0.3 * r, e.fill + '59'), e.points, true); break;
      case 'escapeRoute': poly(batch('#16a34a', 1.2 * r, null), e.points, false); break;
      case 'ellipse': batch(e.stroke, (e.width || 0.18) * r, e.fill || null).ellipse(e.center.x, e.center.y, e.rx, e.ry, (e.rotation || 0) * Math.PI / 180, 0, 2 * Math.PI); break;
      case 'text': texts.push(e); break;
      case 'symbol': box(batch('#15803d', 0.1 * r, '#16a34a'), e.position.x - e.size / 2, e.position.y - e.size / 2, e.size, e.size); break;
      case 'opening': box(batch('#1e293b', 0.18 * r, '#ffffff'), e.position.x - e.width / 2, e.position.y - e.depth / 2, e.width, e.depth); break;
      case 'stair': poly(batch('#334155', 0.25 * r, null), [e.start, e.end], false); break;
      case 'dimension': poly(batch('#334155', 0.18 * r, null), e.points, false); break;
      case 'group': for (const child of e.children) draw(child); break;
      default: break;
    }
  };
  for (const layer of page.layers) if (layer.visible) for (const e of layer.entities) draw(e);
  for (const b of batches.values()) {
    if (b.fill) { ctx.fillStyle = b.fill; ctx.fill(b.path); }
    ctx.strokeStyle = b.stroke; ctx.lineWidth = b.width; ctx.stroke(b.path);
  }
  ctx.fillStyle = '#0f172a';
  for (const t of texts) { ctx.font = t.size + 'px sans-serif'; ctx.fillText(t.text, t.position.x, t.position.y); }
  const t3 = performance.now();
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const t4 = performance.now();
    const f = (v) => v.toFixed(1);
    document.title = `painted fetch=${f(t1 - t0)} parse=${f(t2 - t1)} batches=${f(t3 - t2)} raster=${f(t4 - t3)}`;
  }));
})();
</script></body></html>)";

// Empty selects the heading page, so --plan with an empty name shows that page too. main() sets it
// before the window exists, and serve_plan() reads it again for each request.
std::string plan_file;

// Writes straight to descriptor 2 without a buffer, so a line leaves at the moment it is reported
// and a reader can time it. The '!' uses up the result of write(), because GCC's unused-result
// warning is not silenced by a bare cast to void.
void say(const std::string& line) { (void)!write(2, line.data(), line.size()); }

// Answers any peer: address with the plan, since the request's path is not looked at. The file is
// read whole before the answer starts, so disk time is part of the page's fetch= figure.
void serve_plan(WebKitURISchemeRequest* request, gpointer) {
    gchar* bytes = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(plan_file.c_str(), &bytes, &size, &error)) {
        // The error still belongs to this function once the request is answered, hence the free.
        // In the page fetch() rejects, the script ends there and the title is never set, so no
        // painted line follows.
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The stream takes over the buffer and releases it with g_free, which is why this path does
    // not free it itself.
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(size), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), "application/json");
    // Drops only the reference made here; the request holds its own while the stream is read.
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--plan") == 0) plan_file = argv[2];
    // Unlike gtk_init, this returns when no display can be opened, so the caller gets exit status
    // 101.
    if (!gtk_init_check(nullptr, nullptr)) return 101;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The plan page sizes its canvas to the view, so this sets how much there is to raster. With
    // the full 1400 by 900, an A3 landscape sheet of 420 by 297 mm is drawn at min(1400/420,
    // 900/297) = 3.03 pixels per mm, about 1273 by 900 pixels.
    gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
    WebKitWebContext* context = webkit_web_context_get_default();
    // The scheme must be registered on the context before the page that fetches from it is loaded.
    if (!plan_file.empty()) {
        webkit_web_context_register_uri_scheme(context, "peer", serve_plan, nullptr, nullptr);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(
            webkit_web_context_get_security_manager(context), "peer");
    }
    GtkWidget* view = webkit_web_view_new_with_context(context);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    // Set before anything is loaded, so that the first picture is already drawn under this policy.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window), view);
    // The signal also comes for earlier stages of a load, hence the test for the finished one. The
    // '+' turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer) {
                         if (e == WEBKIT_LOAD_FINISHED) say("bare: loaded\n");
                     }),
                     nullptr);
    // Fires on any title change. Comparing just the first seven characters lets both pages
    // through: 'painted' alone, and 'painted fetch=…' with the timings, which are passed on as
    // they stand.
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer) {
                         const char* title = webkit_web_view_get_title(v);
                         if (title && std::strncmp(title, "painted", 7) == 0)
                             say(std::string("bare: ") + title + "\n");
                     }),
                     nullptr);
    // Closing the window is what ends gtk_main() below; painting does not, so whoever starts the
    // program has to close or stop it.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    // The same test as for the registration, so the peer: base is used only when that scheme
    // exists. The plan page fetches by full address; the base gives the page its origin.
    if (plan_file.empty())
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kHeadingPage, nullptr);
    else
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPlanPage, "peer://plan/");
    gtk_main();
    return 0;
}
