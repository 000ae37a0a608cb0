import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

// Without vitest globals the testing library cannot register its own clean-up.
afterEach(() => cleanup());

// jsdom lays nothing out and so has no scrolling into view; the editor asks for it on page tabs.
const proto: { scrollIntoView?: () => void } = Element.prototype;
proto.scrollIntoView ??= () => {};
