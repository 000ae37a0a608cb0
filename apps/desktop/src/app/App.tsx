// The top-level component: which view is shown, the start sequence, the window title, the error line
// and the notice, and the flows that move plans and projects between the host and the editor. Every
// flow reaches the host only through `api` and `dialogs`, so the component runs against a test set.

import { startTransition, useEffect, useRef, useState } from 'react';
import { Editor } from '@/features/editor/Editor';
import type { FileActions, NotifyKind } from '@/features/editor/editorIO';
import { NewPlanWizard } from '@/features/new-plan-wizard/NewPlanWizard';
import { ProjectView } from '@/features/project/ProjectView';
import { StartPage } from '@/features/start-page/StartPage';
import { TemplateEditor } from '@/features/templates/TemplateEditor';
import { UpdateDialog } from '@/features/update/UpdateDialog';
import { UpdatePrompt } from '@/features/update/UpdatePrompt';
import { createAutosaver, type Autosaver } from '@/lib/autosave';
import { addPlan, dirName, emptyProject, fileName, isProjectPath } from '@/lib/project';
import { openedAsWholeSheet } from '@/lib/sheet';
import { preparePictures } from '@/lib/render/canvas2d/pictures';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { commands, errorMessage, isCommandError, type Commands } from './commands';
import { realDialogs, type Dialogs } from './dialogs';
import { describeOwner, useFileAccess } from './fileAccess';
import { keepUnchanged } from '@/lib/keepUnchanged';
import { LoadingView, type LoadingProgress } from './LoadingView';
import { CLOSE_REQUESTED_EVENT, inDesktopHost, isAbort, listenHost, shell } from './host';
import {
  LockedDialog,
  SaveChangesDialog,
  SaveConflictDialog,
  type ConflictChoice,
  type LockChoice,
  type SaveChoice,
} from './LockDialogs';
import { quiet } from './quiet';
import { RecoveryDialog } from './RecoveryDialog';
import { useDocumentStore } from './store/documentStore';
import type {
  AutosaveInfo,
  AvailableUpdate,
  LockOwner,
  NewPlanDraft,
  PlanDocument,
  Project,
  SavedPlan,
  TemplateSummary,
} from './types';
import { windowTitle } from './windowTitle';
import { markOpenStage, openStageReached } from '@/lib/openStages';
import { openPlan, type OpenedPlan, type PicturesToCome } from './planPictures';
import { markStartStage } from '@/lib/startStages';
import type { StartPlan } from './startPlan';

export type View =
  | { kind: 'loading' }
  | { kind: 'start' }
  | { kind: 'wizard'; initial: NewPlanDraft }
  | { kind: 'editor' }
  | { kind: 'project' };

export interface AppProps {
  api?: Commands;
  dialogs?: Dialogs;
  /** The autosaver's timer; the default is its own two minutes. */
  autosaveIntervalMs?: number;
  /** The start action and its plan's open, asked for before the program mounted. */
  start?: StartPlan;
}

interface OpenProject {
  path: string;
  data: Project;
}

interface Pending<Q, A> {
  question: Q;
  answer: (choice: A) => void;
}

const store = () => useDocumentStore.getState();
const access = () => useFileAccess.getState();

/**
 * How long the pictures' bytes wait at most for the drawing's first painting (a window that shows
 * no drawing, minimised say, paints none).
 */
const PAINT_WAIT_MS = 3000;

/** Settles once what the page painted is on screen: the frame after the next one has begun. */
const shownOnScreen = () =>
  typeof requestAnimationFrame === 'function'
    ? new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())))
    : Promise.resolve();

export function App({ api = commands, dialogs = realDialogs, autosaveIntervalMs, start }: AppProps) {
  const [view, setViewState] = useState<View>({ kind: 'loading' });
  // How far the plan being opened has come, and how to stop it; none while nothing is read.
  const [loading, setLoading] = useState<LoadingProgress | null>(null);
  const [templates, setTemplates] = useState<TemplateSummary[]>([]);
  const [recent, setRecent] = useState<string[]>([]);
  const [lastDraft, setLastDraft] = useState<NewPlanDraft | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [templatesOpen, setTemplatesOpen] = useState(false);
  const [updateOpen, setUpdateOpen] = useState(false);
  const [updateHint, setUpdateHint] = useState<string | null>(null);
  const [updatePrompt, setUpdatePrompt] = useState<AvailableUpdate | null>(null);
  const [project, setProjectState] = useState<OpenProject | null>(null);
  const [recovery, setRecovery] = useState<AutosaveInfo[]>([]);
  const [savePrompt, setSavePrompt] = useState<Pending<string, SaveChoice> | null>(null);
  const [lockPrompt, setLockPrompt] = useState<Pending<
    { fileName: string; owner: LockOwner },
    LockChoice
  > | null>(null);
  const [conflictPrompt, setConflictPrompt] = useState<Pending<string, ConflictChoice> | null>(null);

  // Callbacks run long after the render that made them; these mirrors let them see the present.
  const viewRef = useRef(view);
  const projectRef = useRef(project);
  const wizardForProject = useRef(false);
  const started = useRef(false);
  const [autosaver] = useState<Autosaver>(() => createAutosaver(api, (m) => setError(m)));
  // A template saved from the editor's title-block dialog is offered at once by the wizard and the
  // template editor.
  const [editorApi] = useState<Commands>(() => ({
    ...api,
    saveTemplate: async (t) => {
      const list = await api.saveTemplate(t);
      setTemplates(list ?? []);
      return list;
    },
  }));

  const setView = (v: View) => {
    viewRef.current = v;
    setViewState(v);
  };
  const setProject = (p: OpenProject | null) => {
    projectRef.current = p;
    setProjectState(p);
  };
  const homeView = (): View => (projectRef.current ? { kind: 'project' } : { kind: 'start' });

  const ask = <Q, A>(set: (p: Pending<Q, A> | null) => void, question: Q) =>
    new Promise<A>((resolve) =>
      set({
        question,
        answer: (choice) => {
          set(null);
          resolve(choice);
        },
      }),
    );

  const notify = (message: string, kind: NotifyKind = 'info') => {
    if (kind === 'error') setError(message);
    else setNotice(message);
  };

  const refresh = async () => {
    const [files, draft] = await Promise.all([api.recentFiles(), api.lastDraft()]);
    setRecent(files ?? []);
    setLastDraft(draft ?? null);
  };
  const refreshQuietly = () => void refresh().catch(() => {});

  const release = async () => {
    access().set(false, null);
    await quiet(() => api.unlockPlan(), undefined);
  };

  /**
   * Takes a plan's lock: the other holder, if any. A plan in a folder that takes no lock file can only
   * be read: then `readOnly` is the host's message, for the notice. Other failures count as no holder.
   */
  const takeLock = async (path: string): Promise<{ holder: LockOwner | null; readOnly: string | null }> => {
    try {
      return { holder: (await api.lockPlan(path)) ?? null, readOnly: null };
    } catch (e) {
      return { holder: null, readOnly: isCommandError(e) && e.code === 'readonly' ? errorMessage(e) : null };
    }
  };

  const openProjectPath = async (path: string) => {
    try {
      const data = await api.openProject(path);
      store().close();
      void release();
      setProject({ path, data });
      setError(null);
      setView({ kind: 'project' });
    } catch (e) {
      setError(`Projekt „${path}“ konnte nicht geöffnet werden: ${errorMessage(e)}`);
      setView({ kind: 'start' });
    }
    refreshQuietly();
  };

  const openPath = async (path: string) => {
    if (isProjectPath(path)) return openProjectPath(path);
    try {
      const other = await quiet(() => api.lockHolder(path), null);
      // Someone took the plan since the open started early: that open is not this one.
      if (other) start?.drop();
      let readOnly = false;
      let holder = other;
      if (other) {
        const choice = await ask<{ fileName: string; owner: LockOwner }, LockChoice>(setLockPrompt, {
          fileName: fileName(path),
          owner: other,
        });
        if (choice === 'cancel') {
          if (viewRef.current.kind === 'loading') setView(homeView());
          return;
        }
        readOnly = choice === 'readonly';
      }
      const before = viewRef.current;
      const control = new AbortController();
      let shown = 0;
      setLoading({ received: 0, total: 0, abort: () => control.abort() });
      setView({ kind: 'loading' });
      let opened: OpenedPlan;
      markOpenStage('call');
      try {
        const options = {
          signal: control.signal,
          onProgress: (received: number, total: number) => {
            // A new figure only when the shown percentage changes: a large plan arrives in many pieces.
            const percent = total > 0 ? Math.floor((received * 100) / total) : 0;
            if (percent === shown && received < total) return;
            shown = percent;
            setLoading({ received, total, abort: () => control.abort() });
          },
        };
        const early = other ? null : await start?.take(path, options);
        opened = await (early ? early.open : openPlan(api, path, options));
      } catch (e) {
        if (isAbort(e)) {
          setView(before.kind === 'loading' ? homeView() : before);
          return;
        }
        throw e;
      } finally {
        setLoading(null);
      }
      markOpenStage('reply');
      const doc = opened.document;
      // The photos decode meanwhile, off the main thread, and are there for the first painting.
      preparePictures(doc);
      let onlyReadable: string | null = null;
      if (other) {
        await quiet(() => api.unlockPlan(), undefined);
      } else {
        const quicker = await takeLock(path);
        if (quicker.holder) {
          readOnly = true;
          holder = quicker.holder;
        } else if (quicker.readOnly) {
          readOnly = true;
          onlyReadable = quicker.readOnly;
        }
      }
      // The drawing is shown while its pictures still travel; until they are in, it is only looked at.
      store().load(doc, path, opened.pictures !== null);
      if (opened.pictures) void takePictures(path, opened.pictures);
      markOpenStage('store');
      access().set(readOnly, holder);
      // The editor's first mount is long; as a transition it is rendered in pieces between input.
      startTransition(() => setView({ kind: 'editor' }));
      if (onlyReadable) setNotice(onlyReadable);
      if (holder) {
        const who = describeOwner(holder);
        const name = fileName(path);
        setNotice(
          readOnly
            ? `Schreibgeschützt geöffnet: „${name}“ wird von ${who} bearbeitet. Eigene Änderungen mit „Speichern unter“ als neue Datei sichern.`
            : `Achtung: „${name}“ ist auch bei ${who} geöffnet. Vor dem Überschreiben fremder Änderungen wirst du gewarnt.`,
        );
      }
    } catch (e) {
      setError(`„${path}“ konnte nicht geöffnet werden: ${errorMessage(e)}`);
      setView(homeView());
      refreshQuietly();
    }
  };

  /**
   * Puts in the pictures of a plan shown before they were in: the drawing is painted first, with the
   * host's reductions of them, and their bytes come after; without them the plan is closed again.
   */
  const takePictures = async (path: string, pictures: PicturesToCome) => {
    const waiting = () => store().picturesPending && store().path === path;
    try {
      await pictures.reduced;
      // The editor is up and the drawing painted with them before the bytes travel: both would take
      // the page's time.
      await Promise.race([openStageReached('painted'), new Promise((r) => setTimeout(r, PAINT_WAIT_MS))]);
      await shownOnScreen();
      const filled = await pictures.bytes();
      if (waiting()) store().fillPictures(filled);
    } catch (e) {
      if (!waiting()) return;
      store().close();
      void release();
      setNotice(null);
      setError(`„${path}“ konnte nicht geöffnet werden: ${errorMessage(e)}`);
      setView(homeView());
      refreshQuietly();
    }
  };

  const updateProject = async (data: Project) => {
    const current = projectRef.current;
    if (!current) return;
    setProject({ path: current.path, data });
    try {
      await api.saveProject(current.path, data);
    } catch (e) {
      setError(`Projekt konnte nicht gespeichert werden: ${errorMessage(e)}`);
    }
  };

  const newProject = async () => {
    const target = await dialogs.pickSave('Projekt.skproj', 'project');
    if (!target) return;
    const name = fileName(target).replace(/\.skproj$/i, '') || 'Projekt';
    try {
      const written = await api.saveProject(target, emptyProject(name));
      await openProjectPath(written);
    } catch (e) {
      setError(`Projekt konnte nicht angelegt werden: ${errorMessage(e)}`);
    }
  };

  const openProjectDialog = async () => {
    const path = await dialogs.pickOpen('project');
    if (path) await openProjectPath(path);
  };

  const startWizard = async (forProject = false) => {
    const initial = (await api.lastDraft()) ?? (await api.defaultDraft());
    const proj = projectRef.current;
    wizardForProject.current = forProject && proj !== null;
    let draft = initial;
    if (wizardForProject.current && proj) {
      const shared = Object.fromEntries(Object.entries(proj.data.fields).filter(([, v]) => v.trim() !== ''));
      draft = {
        ...initial,
        titleBlock: { ...initial.titleBlock, fields: { ...initial.titleBlock.fields, ...shared } },
      };
    }
    setView({ kind: 'wizard', initial: draft });
  };

  /** The wizard from the start page, the editor or the project view; a failure goes to the error line. */
  const wizardOrError = async (forProject = false) => {
    try {
      await startWizard(forProject);
    } catch (e) {
      setError(errorMessage(e));
    }
  };

  const cancelWizard = () => {
    wizardForProject.current = false;
    setView(store().doc ? { kind: 'editor' } : homeView());
  };

  // One save at a time: a second Ctrl+S, or the save of the close question, waits for the save under
  // way. The host then meets the saves in the order they were asked for, and the plan is marked saved
  // only for the document that was written last. lastSaved is what the last save wrote, and where.
  const saving = useRef<Promise<unknown>>(Promise.resolve());
  const savesAsked = useRef(0);
  const lastSaved = useRef<{ doc: PlanDocument | null; path: string } | null>(null);

  /** Takes the lock of a freshly saved path and marks the plan writable. */
  const adoptSaved = async (saved: SavedPlan, sent: PlanDocument) => {
    if (store().doc === sent) {
      store().markSaved(saved.path, keepUnchanged(sent, saved.document));
      lastSaved.current = { doc: store().doc, path: saved.path };
    } else {
      // Edits made while the save ran are newer than the answer: keep them (still unsaved), only the
      // file the plan now belongs to changes.
      useDocumentStore.setState({ path: saved.path });
    }
    const got = await takeLock(saved.path);
    access().set(got.readOnly !== null, got.holder);
    if (saved.notice || got.readOnly) setNotice([saved.notice, got.readOnly].filter(Boolean).join(' '));
  };

  /** Runs a save after the saves asked for before it; `waited` says whether one was under way. */
  const oneSaveAtATime = <T,>(run: (waited: boolean) => Promise<T>): Promise<T> => {
    const waited = savesAsked.current > 0;
    savesAsked.current += 1;
    const turn = () => run(waited);
    const next = saving.current.then(turn, turn).finally(() => {
      savesAsked.current -= 1;
    });
    saving.current = next.catch(() => undefined);
    return next;
  };

  const onCreated = async (created: PlanDocument) => {
    const doc = openedAsWholeSheet(created);
    store().load(doc, null);
    void release();
    setView({ kind: 'editor' });
    const proj = projectRef.current;
    if (wizardForProject.current && proj) {
      wizardForProject.current = false;
      const target = await dialogs.pickSave(
        `${dirName(proj.path)}/${doc.meta.title || 'Plan'}.skplan`,
        'plan',
      );
      if (target) {
        try {
          const saved = await oneSaveAtATime(async () => {
            const written = await api.savePlan(target, doc);
            await adoptSaved(written, doc);
            return written;
          });
          await updateProject(addPlan(proj.data, saved.path));
          setNotice(`Plan gespeichert und ins Projekt „${proj.data.name}“ aufgenommen.`);
        } catch (e) {
          setError(`Speichern fehlgeschlagen: ${errorMessage(e)}`);
        }
      } else {
        setNotice('Der Plan ist noch nicht gespeichert und deshalb noch nicht im Projekt.');
      }
    }
    refreshQuietly();
  };

  const createWithLast = async () => {
    try {
      await onCreated(await api.createPlanWithLastSettings());
    } catch (e) {
      setError(errorMessage(e));
    }
  };

  /** Saves to the target (none: ask for one) once the saves asked for before have ended. */
  const saveTo = (target: string | null): Promise<boolean> => oneSaveAtATime(() => saveNow(target));

  /**
   * Saves to the plan's own path as it stands when the save's turn comes. A save that waited for
   * another one which wrote this very document to this path has nothing left to write.
   */
  const saveOwn = (): Promise<boolean> =>
    oneSaveAtATime((waited) => {
      const { doc, path, dirty } = store();
      const written = lastSaved.current;
      if (waited && doc && path && !dirty && written?.doc === doc && written.path === path) {
        return Promise.resolve(true);
      }
      return saveNow(path);
    });

  const saveNow = async (target: string | null): Promise<boolean> => {
    // The file keeps the view the page is shown in.
    store().keepView();
    const { doc, path } = store();
    if (!doc) return false;
    let to = target !== null && target === path && access().readOnly ? null : target;
    try {
      for (;;) {
        if (to === null) {
          to = await dialogs.pickSave(`${doc.meta.title || 'Plan'}.skplan`, 'plan');
          if (!to) return false;
        }
        let saved: SavedPlan;
        try {
          saved = await api.savePlan(to, doc);
        } catch (e) {
          if (!isCommandError(e) || (e.code !== 'locked' && e.code !== 'changed')) throw e;
          const choice = await ask<string, ConflictChoice>(setConflictPrompt, String(e.message));
          if (choice === 'cancel') return false;
          if (choice === 'saveAs') {
            to = null;
            continue;
          }
          saved = await api.savePlan(to, doc, true);
        }
        await adoptSaved(saved, doc);
        refreshQuietly();
        return true;
      }
    } catch (e) {
      setError(`Speichern fehlgeschlagen: ${errorMessage(e)}`);
      return false;
    }
  };

  const canLeave = async (): Promise<boolean> => {
    const { doc, path, dirty } = store();
    if (!doc || !dirty) return true;
    const name = path ? fileName(path) : `${doc.meta.title || 'Unbenannt'}.skplan`;
    const choice = await ask<string, SaveChoice>(setSavePrompt, name);
    if (choice === 'cancel') return false;
    if (choice === 'discard') {
      autosaver.discard();
      return true;
    }
    return saveOwn();
  };

  const openDialog = async () => {
    if (!(await canLeave())) return;
    const path = await dialogs.pickOpen('plan');
    if (path) await openPath(path);
  };

  const restore = async (item: AutosaveInfo) => {
    if (!(await canLeave())) return;
    try {
      const doc = await api.loadAutosave(item.key);
      const original = item.originalPath ?? null;
      store().load(doc, original);
      let onlyReadable: string | null = null;
      if (original) {
        const got = await takeLock(original);
        onlyReadable = got.readOnly;
        access().set(got.holder !== null || got.readOnly !== null, got.holder);
      } else {
        await release();
      }
      useDocumentStore.setState({ dirty: true });
      void autosaver.adopt(item.key);
      setRecovery((list) => list.filter((i) => i.key !== item.key));
      setView({ kind: 'editor' });
      const title = item.title || 'Plan';
      setNotice(
        original
          ? onlyReadable
            ? `„${title}“ wiederhergestellt. ${onlyReadable}`
            : `„${title}“ wiederhergestellt. Bitte speichern – erst dann ist die Datei „${fileName(original)}“ aktuell.`
          : `„${title}“ wiederhergestellt. Bitte mit „Speichern unter“ sichern.`,
      );
    } catch (e) {
      setError(`Wiederherstellen fehlgeschlagen: ${errorMessage(e)}`);
    }
  };

  const discardRecovery = (item: AutosaveInfo) => {
    void quiet(() => api.deleteAutosave(item.key), undefined);
    setRecovery((list) => list.filter((i) => i.key !== item.key));
  };

  const actions: FileActions = {
    home: async () => {
      if (!(await canLeave())) return;
      store().close();
      void release();
      setNotice(null);
      try {
        await refresh();
      } catch (e) {
        setError(errorMessage(e));
      }
      setView(homeView());
    },
    newPlan: async () => {
      if (await canLeave()) await wizardOrError();
    },
    open: () => void openDialog(),
    save: () => void saveOwn(),
    saveAs: () => void saveTo(null),
    templates: () => setTemplatesOpen(true),
    updates: () => setUpdateOpen(true),
  };

  const canLeaveRef = useRef(canLeave);
  useEffect(() => {
    canLeaveRef.current = canLeave;
  });

  // Start sequence, once even when the framework mounts twice.
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    markStartStage('mounted');
    // Asked together with the lists (or before the mount): the start plan's open waits for no
    // list's round trip.
    const startup = start ? start.action : Promise.resolve().then(() => api.takeStartupAction());
    startup.catch(() => {});
    void (async () => {
      try {
        setTemplates((await api.listTemplates()) ?? []);
        await refresh();
        void (async () => {
          const config = await api.updateConfig();
          if (!config?.url) return;
          const update = await api.checkUpdate();
          if (update) {
            setUpdateHint(update.version);
            setUpdatePrompt(update);
          }
        })().catch(() => {});
        void api
          .listAutosaves()
          .then((list) => setRecovery(list ?? []))
          .catch(() => {});
        const action = await startup;
        markStartStage('asked');
        if (action?.kind === 'new') await startWizard(false);
        else if (action?.kind === 'open') await openPath(action.path);
        else setView({ kind: 'start' });
      } catch (e) {
        setError(errorMessage(e));
        setView({ kind: 'start' });
      } finally {
        start?.drop();
      }
    })();
    // The start runs once for the life of the component.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => autosaver.start(autosaveIntervalMs), [autosaver, autosaveIntervalMs]);

  // The window title follows the view, the file, the dirty mark, the title and the read-only state.
  const path = useDocumentStore((s) => s.path);
  const dirty = useDocumentStore((s) => s.dirty);
  const docTitle = useDocumentStore((s) => s.doc?.meta.title);
  const readOnly = useFileAccess((s) => s.readOnly);
  const title = windowTitle({ viewKind: view.kind, path, title: docTitle, readOnly, dirty });
  useEffect(() => {
    if (!inDesktopHost()) return;
    shell.setTitle(title).catch(() => {});
  }, [title]);

  // Closing the window with unsaved changes asks first; only one question at a time.
  useEffect(() => {
    if (!inDesktopHost()) return;
    let asking = false;
    const off = listenHost(CLOSE_REQUESTED_EVENT, () => {
      if (!store().dirty) {
        shell.destroy().catch(() => {});
        return;
      }
      if (asking) return;
      asking = true;
      void canLeaveRef
        .current()
        .then((ok) => {
          if (ok) return shell.destroy();
        })
        .catch(() => {})
        .finally(() => {
          asking = false;
        });
    });
    shell.listenClose().catch(() => {});
    return () => {
      off();
      shell.unlistenClose().catch(() => {});
    };
  }, []);

  // The view places them below its own bars, so they never cover a menu or a button there.
  const boxes = error ? (
    <ErrorBanner message={error} onClose={() => setError(null)} className="toast" />
  ) : notice ? (
    <div role="status" className="notice-box toast">
      <span>{notice}</span>
      <button
        type="button"
        className="banner-close"
        aria-label="Hinweis schließen"
        onClick={() => setNotice(null)}
      >
        ×
      </button>
    </div>
  ) : null;

  return (
    <>
      {view.kind === 'loading' && <LoadingView progress={loading} />}
      {view.kind === 'start' && (
        <StartPage
          recent={recent}
          hasLastDraft={lastDraft !== null}
          error={error}
          onDismissError={() => setError(null)}
          onNew={() => void wizardOrError()}
          onNewWithLast={() => void createWithLast()}
          onOpen={actions.open}
          onOpenRecent={(p) => void openPath(p)}
          onTemplates={() => setTemplatesOpen(true)}
          onNewProject={() => void newProject()}
          onOpenProject={() => void openProjectDialog()}
          onUpdates={() => setUpdateOpen(true)}
          updateVersion={updateHint}
        />
      )}
      {view.kind === 'wizard' && (
        <NewPlanWizard
          initial={view.initial}
          templates={templates}
          createPlan={api.createPlan}
          onCreated={(doc) => void onCreated(doc)}
          onCancel={cancelWizard}
        />
      )}
      {view.kind === 'editor' && (
        <Editor
          actions={actions}
          io={{ api: editorApi, dialogs, notify }}
          projectName={project?.data.name ?? null}
          banner={boxes}
        />
      )}
      {view.kind === 'project' && project && (
        <ProjectView
          project={project.data}
          path={project.path}
          api={api}
          dialogs={dialogs}
          onChange={(data) => void updateProject(data)}
          onOpenPlan={(p) => void openPath(p)}
          onNewPlan={() => void wizardOrError(true)}
          banner={boxes}
          onAction={() => {
            setError(null);
            setNotice(null);
          }}
          onClose={() => {
            setProject(null);
            setView({ kind: 'start' });
            refreshQuietly();
          }}
        />
      )}
      {recovery.length > 0 && !savePrompt && (
        <RecoveryDialog
          items={recovery}
          onRestore={(item) => void restore(item)}
          onDiscard={discardRecovery}
          onLater={() => setRecovery([])}
        />
      )}
      {updatePrompt && !updateOpen && (
        <UpdatePrompt
          update={updatePrompt}
          api={api}
          canLeave={canLeave}
          onLater={() => setUpdatePrompt(null)}
        />
      )}
      {updateOpen && <UpdateDialog api={api} canLeave={canLeave} onClose={() => setUpdateOpen(false)} />}
      {templatesOpen && (
        <TemplateEditor
          api={api}
          templates={templates}
          onChange={setTemplates}
          onClose={() => setTemplatesOpen(false)}
        />
      )}
      {/* The questions come last: asked from a dialog (save before installing an update), they
          belong in front of it. */}
      {lockPrompt && (
        <LockedDialog
          fileName={lockPrompt.question.fileName}
          owner={lockPrompt.question.owner}
          onChoose={lockPrompt.answer}
        />
      )}
      {conflictPrompt && (
        <SaveConflictDialog message={conflictPrompt.question} onChoose={conflictPrompt.answer} />
      )}
      {savePrompt && <SaveChangesDialog fileName={savePrompt.question} onChoose={savePrompt.answer} />}
    </>
  );
}
